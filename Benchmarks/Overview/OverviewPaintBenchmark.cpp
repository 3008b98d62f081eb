// What one publish costs the overview: the app model takes a new published state and the whole screen is
// painted offscreen at device ratio 2, at the main window's content size. Two states alternate so every
// publish really changes what is drawn: a calm and a busy machine (a different verdict, buttons, rows and
// cards: the most a publish can change), and the same busy machine with new figures. Target: under 16 ms.

#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Overview/FixSheet.hpp"
#include "QuorvelApp/Screens/Overview/OverviewScreen.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "QuorvelShared/Json.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace quorvel {
namespace {

json::Value fixture(const std::string& name)
{
    const auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name + ".json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

void OverviewPublishAndPaint(benchmark::State& state)
{
    testing::TemporaryFolder folder;
    const AppModel::PublishedState busy = AppModelFixture::decode(fixture("busy"));
    const AppModel::PublishedState calm = AppModelFixture::decode(fixture("calm"));
    AppModelFixture model(json::Value::object(), folder.path());
    OverviewScreen screen(model.model());
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1036, 804); // the content area of a 1280 × 820 window
    screen.show();
    QApplication::processEvents();
    const double ratio = 2;
    QImage image((QSizeF(screen.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);

    bool flip = false;
    for (auto _ : state) {
        model.model().loadPublishedState(flip ? busy : calm);
        flip = !flip;
        // The sections rebuild on the next turn of the loop; then lay out and draw the whole screen.
        QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        image.fill(Qt::transparent);
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        // The replaced rows go as they would on the main loop.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["targetMs"] = 16;
}
BENCHMARK(OverviewPublishAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The usual publish: the same apps, work and verdict with new figures (every two seconds while the window is
// open), so the sections change their text in place; then the whole screen is painted as above.
void OverviewPublishNewFigures(benchmark::State& state)
{
    testing::TemporaryFolder folder;
    const AppModel::PublishedState busy = AppModelFixture::decode(fixture("busy"));
    AppModel::PublishedState later = busy;
    later.snapshot.system.cpu.total += 7;
    later.snapshot.system.memory.used -= later.snapshot.system.memory.used / 10;
    for (AppGroup& group : later.snapshot.apps)
        group.cpuShare *= 0.8;
    AppModelFixture model(json::Value::object(), folder.path());
    OverviewScreen screen(model.model());
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1036, 804);
    screen.show();
    QApplication::processEvents();
    QImage image((QSizeF(screen.size()) * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);

    bool flip = false;
    for (auto _ : state) {
        model.model().loadPublishedState(flip ? busy : later);
        flip = !flip;
        QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        image.fill(Qt::transparent);
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["targetMs"] = 16;
}
BENCHMARK(OverviewPublishNewFigures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The paint alone, nothing published: what a repaint without new data costs.
void OverviewPaintOnly(benchmark::State& state)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("busy"), folder.path());
    OverviewScreen screen(model.model());
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1036, 804);
    screen.show();
    QApplication::processEvents();
    QImage image((QSizeF(screen.size()) * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(OverviewPaintOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same repaint with the fix sheet open above the overview: each publish repaints what lies below the
// sheet, and the overlay on top of it with its dim, soft shadow and border.
void OverviewPaintUnderFixSheet(benchmark::State& state)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("fix-watching"), folder.path());
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1036, 804);
    auto* screen = new OverviewScreen(model.model(), &window);
    screen->resize(window.size());
    new SheetOverlay(new FixSheet(model.model()), 60, nullptr, &window);
    window.show();
    QApplication::processEvents();
    QImage image((QSizeF(window.size()) * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(OverviewPaintUnderFixSheet)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
} // namespace quorvel
