// Main-thread cost of the app model: receive() per update on a large machine (300 rows, 3,000 processes),
// hidden and visible, and the new-process check over 2,000 processes with 0, 1 and 6 new candidates. Trust
// reads run off the main thread in the app and are left out here. Target: under 1 ms each.

#include "AppModel/ModelHarness.hpp"

#include "Platform/Trust/FixtureSigningFacts.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

#include <benchmark/benchmark.h>

namespace quorvel {
namespace {

using testing::ModelHarness;

Snapshot largeSnapshot(int groups, int perGroup, double uptime)
{
    Snapshot snapshot;
    snapshot.at = 1'800'000'000;
    snapshot.uptime = uptime;
    std::int32_t pid = 100;
    for (int g = 0; g < groups; ++g) {
        AppGroup group;
        group.id = "app:/opt/app" + std::to_string(g);
        group.name = "App " + std::to_string(g);
        group.kind = g % 3 == 0 ? AppGroup::Kind::unknown : AppGroup::Kind::app;
        group.cpuShare = 0.1 * (g % 7);
        group.cpuOfOneCore = group.cpuShare * 8;
        for (int p = 0; p < perGroup; ++p) {
            ProcessSample process;
            process.pid = pid;
            process.ppid = p == 0 ? 1 : pid - p;
            process.startTime = 1'000'000ull * static_cast<std::uint64_t>(pid);
            process.name = "proc" + std::to_string(pid);
            process.path = "/opt/app" + std::to_string(g) + "/bin/proc" + std::to_string(p);
            process.cpuOfOneCore = 0.2 * (p % 5);
            process.footprint = 50'000'000;
            group.processes.push_back(std::move(process));
            ++pid;
        }
        group.mainPID = group.processes.front().pid;
        snapshot.apps.push_back(std::move(group));
    }
    snapshot.processCount = pid - 100;
    return snapshot;
}

struct BenchModel {
    BenchModel() : trust(std::make_shared<FixtureSigningFacts>(std::map<std::string, SigningFacts>{}))
    {
        AppServices services = harness.services();
        // Background work (verdict file, trust reads) is not main-thread time.
        services.background = [](std::function<void()>) {};
        services.trust = &trust;
        services.banner = nullptr;
        harness.settings.set("onboarded", true);
        model = &harness.build(std::move(services));
    }
    ModelHarness harness;
    TrustReader trust;
    AppModel* model = nullptr;
};

void receive(benchmark::State& state, bool visible)
{
    BenchModel bench;
    bench.model->setWindowVisible(visible);
    Sampler::Update update;
    update.snapshot = largeSnapshot(300, 10, 1000);
    double uptime = 1000;
    for (auto _ : state) {
        uptime += 2;
        update.snapshot.uptime = uptime;
        bench.model->receive(update);
    }
}

void receiveHidden(benchmark::State& state)
{
    receive(state, false);
}
void receiveVisible(benchmark::State& state)
{
    receive(state, true);
}

void newProcessCheck(benchmark::State& state)
{
    BenchModel bench;
    Snapshot snapshot = largeSnapshot(200, 10, 1000);
    auto candidates = static_cast<std::size_t>(state.range(0));
    // New candidates run from /tmp, an odd place, and their signatures have not been read.
    for (std::size_t i = 0; i < candidates; ++i)
        snapshot.apps[i].processes[1].path = "/tmp/bench/tool" + std::to_string(i);
    bench.model->watchNewProcesses(snapshot); // the first check only records what runs
    std::uint64_t generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++generation;
        for (std::size_t i = 0; i < candidates; ++i)
            snapshot.apps[i].processes[1].startTime = 1'000'000'000ull * generation + i;
        state.ResumeTiming();
        bench.model->watchNewProcesses(snapshot);
    }
}

BENCHMARK(receiveHidden)->Unit(benchmark::kMicrosecond);
BENCHMARK(receiveVisible)->Unit(benchmark::kMicrosecond);
BENCHMARK(newProcessCheck)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel

BENCHMARK_MAIN();
