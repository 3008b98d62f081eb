// The process panel under a burst of selections: 50 processes picked one after another, 10 ms apart, while
// each details read takes 200 ms on the panel's background queue. Reports the longest the main thread was
// busy with one selection or one posted result (a frame is 16.7 ms), how many details were applied and read,
// and how long until the last selection's details showed.

#include "Platform/Dispatch/SerialQueue.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Model/QtMainExecutor.hpp"
#include "QuorvelApp/Screens/ProcessPanel/ProcessPanel.hpp"
#include "Support/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>
#include "../Support/GuiBenchmarkMain.hpp"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace quorvel {
namespace {

constexpr int selections = 50;
constexpr auto readLatency = std::chrono::milliseconds(200);

AppModel::PublishedState fiftyProcesses()
{
    AppGroup row;
    row.id = "exe:/usr/bin/worker";
    row.name = "worker";
    row.kind = AppGroup::Kind::unknown;
    for (int i = 0; i < selections; ++i) {
        ProcessSample process;
        process.pid = 10'000 + i;
        process.ppid = 1;
        process.uid = 1000;
        process.startTime = 1'799'000'000'000'000 + static_cast<std::uint64_t>(i);
        process.name = "worker-" + std::to_string(i);
        process.path = "/usr/bin/worker";
        process.cpuOfOneCore = 12.5;
        process.footprint = 64ull << 20;
        row.processes.push_back(process);
    }
    AppModel::PublishedState state;
    state.snapshot.at = 1'800'000'000;
    state.snapshot.apps = {row};
    state.hasData = true;
    state.screen = Screen::apps;
    return state;
}

// Runs posted events for `milliseconds`, calling `observe` after each pass of the event loop; returns the
// longest single pass.
double pumpFor(int milliseconds, const std::function<void()>& observe)
{
    double longest = 0;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < milliseconds) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, pass.nsecsElapsed() / 1e6);
        observe();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

void BM_ProcessPanelSelectionBurst(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        testing::TemporaryFolder folder;
        AppModelFixture fixture(json::Value::object(), folder.path());
        AppModel& model = fixture.model();
        model.loadPublishedState(fiftyProcesses());
        model.setCardTab(CardTab::technical);
        QtMainExecutor main(QCoreApplication::instance());
        SerialQueue queue("app.quorvel.bench.details");
        std::atomic<int> reads{0};
        ProcessPanel::Sources sources = ProcessPanel::Sources::forModel(model);
        sources.reader = [&reads](const ProcessSample& process) {
            ++reads;
            std::this_thread::sleep_for(readLatency);
            ProcessDetails details;
            details.shownCommandLine = process.name + " --serve";
            details.openFiles = 9;
            details.networkConnections = 1;
            return details;
        };
        sources.background = [&queue](std::function<void()> job) { queue.async(std::move(job)); };
        sources.main = &main;
        auto panel = std::make_unique<ProcessPanel>(model, sources);
        panel->resize(ProcessPanel::width, 760);
        panel->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        // Every change of the details the panel holds is one applied result.
        int applied = 0;
        std::optional<ProcessKey> seen;
        auto observe = [&] {
            if (panel->loader().detailsFor() != seen) {
                seen = panel->loader().detailsFor();
                ++applied;
            }
        };
        double longest = 0;
        QElapsedTimer burst;
        burst.start();
        const std::vector<AppGroup>& apps = model.snapshot().apps;
        std::vector<ProcessKey> keys;
        for (const ProcessSample& process : apps.front().processes)
            keys.push_back(process.id());
        for (const ProcessKey& key : keys) {
            QElapsedTimer one;
            one.start();
            model.setSelection(Selection::process(key));
            longest = std::max(longest, one.nsecsElapsed() / 1e6);
            longest = std::max(longest, pumpFor(10, observe));
        }
        // Wait for the last selection's details, then a little longer for any late result.
        while (burst.elapsed() < 5000 && seen != keys.back())
            longest = std::max(longest, pumpFor(5, observe));
        const double shownAfter = burst.nsecsElapsed() / 1e6;
        longest = std::max(longest, pumpFor(500, observe));

        state.PauseTiming();
        queue.drain();
        panel.reset();
        state.counters["longest_main_ms"] = longest;
        state.counters["results_applied"] = applied;
        state.counters["reads"] = reads.load();
        state.counters["last_shown_after_ms"] = shownAfter;
        state.counters["last_is_shown"] = seen == keys.back() ? 1 : 0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProcessPanelSelectionBurst)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    return quorvel::bench::runGuiBenchmarks(argc, argv);
}
