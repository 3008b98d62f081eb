// The sampler's cost: thread CPU of one steady-state pass (every reader due at that tick, grouping,
// normal-busy detection, verdict and timeline) at the 2-second visible period, on generated /proc trees of
// 300, 1,000 and 4,000 processes and on this machine brought to about 1,100 processes.
//
// With --compare-btop[=seconds] it then measures the sampler tool from outside beside btop, htop, top, a
// kept-descriptor floor and the app (PeerComparison.hpp), in three windows of that many seconds (60 by
// default) per row; --steady-minutes=N adds the sampler's resident size minute by minute at about 4,000
// processes. Temporary files go under TMPDIR, so any user can run it from a build folder it cannot write.
#include "ChildRegistry.hpp"
#include "PeerComparison.hpp"
#include "ProcFixture.hpp"
#include "ProcessLoad.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

constexpr double period = 2.0;
constexpr size_t realTarget = 1100;

std::shared_ptr<const ProcessGuide> guide()
{
    static std::shared_ptr<const ProcessGuide> loaded = [] {
        std::vector<std::filesystem::path> candidates = ProcessGuide::candidateFiles();
        candidates.emplace_back(std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json");
        return ProcessGuide::loadFirst(candidates, "en");
    }();
    return loaded;
}

const SystemApps& apps()
{
    static SystemApps loaded = SystemApps::load();
    return loaded;
}

FeatureFlags& flags()
{
    static SettingsStore settings(std::filesystem::temp_directory_path() /
                                  "quorvel-sampling-bench-absent.json");
    static FeatureFlags shared(settings, [](const std::string&) {});
    return shared;
}

// Steady-state passes on a clock that moves one visible period per pass, so every reader runs on the
// cadence it has in the app. The time reported is the thread CPU the sampler itself counted (its `work`).
void steadyPass(benchmark::State& state, const std::string& root)
{
    csi_set_root(root == "/" ? nullptr : root.c_str());
    FakeClock clock(1000.0, 1'800'000'000.0);
    Sampler::Environment environment;
    environment.readers = std::make_unique<LiveSamplerReaders>(flags(), clock, root);
    environment.queue = makeDispatchSamplerQueue();
    // The fake clock stands in for time passing; thread CPU is the machine's.
    struct ThreadClock final : Clock {
        explicit ThreadClock(const FakeClock& time) : time_(time) {}
        double uptime() const override { return time_.uptime(); }
        double now() const override { return time_.now(); }
        double threadCPU() const override { return SystemClock::shared().threadCPU(); }
        const FakeClock& time_;
    } passClock(clock);
    environment.clock = &passClock;
    Sampler sampler(guide(), flags(), Sampler::Options{}, apps().bundles, apps().rules,
                    std::move(environment));

    for (int warmUp = 0; warmUp < 30; ++warmUp) { // caches filled, every cadence run at least once
        clock.advance(period);
        sampler.sampleNow();
    }
    int processes = 0;
    double workBefore = sampler.workSeconds();
    for (auto _ : state) {
        double before = sampler.workSeconds();
        clock.advance(period);
        Sampler::Update update = sampler.sampleNow();
        processes = update.snapshot.processCount;
        state.SetIterationTime(sampler.workSeconds() - before);
    }
    double perPass = (sampler.workSeconds() - workBefore) / static_cast<double>(state.iterations());
    state.counters["processes"] = processes;
    state.counters["ms_per_pass"] = perPass * 1e3;
    state.counters["core_percent_at_2s"] = perPass / period * 100;
    csi_set_root(nullptr);
}

// --compare-btop[=seconds per window] and --steady-minutes=N; both are taken out of the arguments Google
// Benchmark reads.
std::optional<ComparisonOptions> comparison(int& argc, char** argv)
{
    std::optional<ComparisonOptions> options;
    int steadyMinutes = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compare-btop") == 0)
            options = ComparisonOptions{};
        else if (std::strncmp(argv[i], "--compare-btop=", 15) == 0)
            options = ComparisonOptions{std::max(1, std::atoi(argv[i] + 15)), 0};
        else if (std::strncmp(argv[i], "--steady-minutes=", 17) == 0)
            steadyMinutes = std::max(0, std::atoi(argv[i] + 17));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (options)
        options->steadyMinutes = steadyMinutes;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: an interrupted run still stops and reaps every child it started.
    ChildRegistry::cleanUpOnInterrupt();
    std::optional<ComparisonOptions> options = comparison(argc, argv);
    // The idle children also make the comparison's rows of about 1,100, so they last as long as it does.
    ProcessLoad load(realTarget, 1800 + (options ? comparisonSeconds(*options) : 0));
    std::printf("this machine: %zu processes (%zu idle children started)\n", countProcesses(),
                load.started());
    {
        ProcFixture small(300);
        ProcFixture medium(1000);
        ProcFixture large(4000);
        benchmark::RegisterBenchmark("SteadyPass/fixture300", steadyPass, small.root())->UseManualTime();
        benchmark::RegisterBenchmark("SteadyPass/fixture1000", steadyPass, medium.root())->UseManualTime();
        benchmark::RegisterBenchmark("SteadyPass/fixture4000", steadyPass, large.root())->UseManualTime();
        benchmark::RegisterBenchmark("SteadyPass/thisMachine", steadyPass, std::string("/"))->UseManualTime();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (options)
        compareWithPeers(*options);
    return 0;
}
