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
#include "Support/TestPaths.hpp"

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

// An overview over a fixture model, shown offscreen at the main window's content size (the content area of a
// 1280 × 820 window), and the image it is painted into at device ratio 2.
struct ShownOverview {
    static constexpr QSize contentSize{1036, 804};

    explicit ShownOverview(const json::Value& state) : model(state, folder.path()), screen(model.model())
    {
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(contentSize);
        screen.show();
        QApplication::processEvents();
        image.setDevicePixelRatio(2);
    }

    void paint()
    {
        image.fill(Qt::transparent);
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }

    // Publishes `state`, lets the sections rebuild as on the next turn of the loop, lays out and paints the whole
    // screen; the replaced rows go as they would on the main loop.
    void publishAndPaint(const AppModel::PublishedState& state)
    {
        model.model().loadPublishedState(state);
        QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        paint();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testing::TemporaryFolder folder;
    AppModelFixture model;
    OverviewScreen screen;
    QImage image{contentSize * 2, QImage::Format_ARGB32_Premultiplied};
};

void OverviewPublishAndPaint(benchmark::State& state)
{
    const AppModel::PublishedState busy = AppModelFixture::decode(fixture("busy"));
    const AppModel::PublishedState calm = AppModelFixture::decode(fixture("calm"));
    ShownOverview overview(json::Value::object());
    bool flip = false;
    for (auto _ : state) {
        overview.publishAndPaint(flip ? busy : calm);
        flip = !flip;
    }
    state.counters["targetMs"] = 16;
}
BENCHMARK(OverviewPublishAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The usual publish: the same apps, work and verdict with new figures (every two seconds while the window is
// open), so the sections change their text in place; then the whole screen is painted as above.
void OverviewPublishNewFigures(benchmark::State& state)
{
    const AppModel::PublishedState busy = AppModelFixture::decode(fixture("busy"));
    AppModel::PublishedState later = busy;
    later.snapshot.system.cpu.total += 7;
    later.snapshot.system.memory.used -= later.snapshot.system.memory.used / 10;
    for (AppGroup& group : later.snapshot.apps)
        group.cpuShare *= 0.8;
    ShownOverview overview(json::Value::object());
    bool flip = false;
    for (auto _ : state) {
        overview.publishAndPaint(flip ? busy : later);
        flip = !flip;
    }
    state.counters["targetMs"] = 16;
}
BENCHMARK(OverviewPublishNewFigures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The paint alone, nothing published: what a repaint without new data costs.
void OverviewPaintOnly(benchmark::State& state)
{
    ShownOverview overview(fixture("busy"));
    for (auto _ : state)
        overview.paint();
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
    window.resize(ShownOverview::contentSize);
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
