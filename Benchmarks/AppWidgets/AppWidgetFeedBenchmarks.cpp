// Main-thread time of one widget-feed update that draws three new app icons (target: a few ms). The write
// itself runs on a background task and is not timed here.

#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "QuorvelApp/Widgets/AppWidgetFeed.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace quorvel {
namespace {

void UpdateDrawingThreeNewIcons(benchmark::State& state)
{
    testing::TemporaryFolder home;
    ManualMainExecutor main;
    FakeClock clock;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WidgetFeed::Environment environment;
        environment.folder = std::filesystem::path(home.path("shared"));
        environment.clock = &clock;
        environment.background = [](std::function<void()>) {};
        environment.main = &main;
        environment.iconPNG = AppWidgetFeed::iconPNG;
        environment.timeZone = [] { return std::string("UTC"); };
        WidgetFeed feed(environment);
        Sampler::Update update;
        update.snapshot.at = 1'800'000'000;
        for (int i = 0; i < 3; ++i) {
            AppGroup app;
            app.name = "App " + std::to_string(i);
            app.kind = AppGroup::Kind::app;
            // New paths each round, so the icon cache draws every time.
            app.bundlePath = "/opt/bench-" + std::to_string(round) + "-" + std::to_string(i);
            app.cpuShare = 30 - i;
            update.snapshot.apps.push_back(app);
        }
        ++round;
        state.ResumeTiming();
        feed.update(update, true, nullptr);
    }
    state.counters["target_ms"] = 5;
}
BENCHMARK(UpdateDrawingThreeNewIcons)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
