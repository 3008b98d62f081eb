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

// An image of `size` logical pixels at device ratio `ratio`, as a window's backing store is.
QImage frameImage(QSize size, double ratio)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

// An overview over a fixture model, shown offscreen at the main window's content size (the content area of a
// 1280 × 820 window), and the image it is painted into at device ratio `ratio` (2 unless told).
struct ShownOverview {
    static constexpr QSize contentSize{1036, 804};

    explicit ShownOverview(const json::Value& state, double ratio = 2)
        : model(state, folder.path()), screen(model.model()), image(frameImage(contentSize, ratio))
    {
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(contentSize);
        screen.show();
        QApplication::processEvents();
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
    QImage image;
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

// The paint alone, nothing published: what a repaint without new data costs, at device ratio 1 and 2. CPU
// time is the whole process's, as the raster engine hands large fills to helper threads.
void OverviewPaintOnly(benchmark::State& state)
{
    ShownOverview overview(fixture("busy"), static_cast<double>(state.range(0)));
    for (auto _ : state)
        overview.paint();
}
BENCHMARK(OverviewPaintOnly)->Arg(1)->Arg(2)->ArgName("ratio")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One frame of the window with the fix sheet open above the overview, at device ratio 1 and 2: the overview
// below the sheet, the overlay's dim, soft shadow and border, and the sheet. CPU time is the whole process's.
// Target: under 8 ms of CPU a frame.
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
    QImage image = frameImage(window.size(), static_cast<double>(state.range(0)));
    // The shadow is blurred once for this pixel ratio; the frames after it are what a repaint costs.
    window.render(&image);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["targetCpuMs"] = 8;
}
BENCHMARK(OverviewPaintUnderFixSheet)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("ratio")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
} // namespace quorvel
