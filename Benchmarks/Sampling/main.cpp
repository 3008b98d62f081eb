// The sampler's cost: thread CPU of one steady-state pass (every reader due at that tick, grouping,
// normal-busy detection, verdict and timeline) at the 2-second visible period, on generated /proc trees of
// 300, 1,000 and 4,000 processes and on this machine brought to about 1,100 processes.
//
// With --compare-btop[=seconds] it also runs btop and then the sampler itself, each for that long at a
// 2-second refresh under the same load, and prints the process CPU (children included) per pass of both.
#include "BtopProbe.hpp"
#include "ProcFixture.hpp"
#include "ProcessLoad.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>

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

double processCPUSeconds()
{
    auto seconds = [](const timeval& value) { return value.tv_sec + value.tv_usec / 1e6; };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

struct SamplerCost {
    double passes = 0;
    double processMilliseconds = 0; // per pass, the ps and traffic children included
    double workMilliseconds = 0;    // per pass, the sampler thread's own
};

// The real sampler on its own queue at the 2-second visible period, as the app runs it with its window open.
SamplerCost measureSampler(int seconds)
{
    Sampler::Options options;
    options.visibleInterval = period;
    Sampler sampler(guide(), flags(), options, apps().bundles, apps().rules);
    std::atomic<int> passes{0};
    sampler.setOnUpdate([&](const Sampler::Update&) { ++passes; });
    sampler.start();
    std::this_thread::sleep_for(std::chrono::seconds(5)); // start-up passes are not counted
    int passesBefore = passes.load();
    double cpuBefore = processCPUSeconds();
    double workBefore = sampler.workSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    SamplerCost cost;
    cost.passes = passes.load() - passesBefore;
    double cpu = processCPUSeconds() - cpuBefore;
    double work = sampler.workSeconds() - workBefore;
    sampler.stop();
    if (cost.passes > 0) {
        cost.processMilliseconds = cpu * 1e3 / cost.passes;
        cost.workMilliseconds = work * 1e3 / cost.passes;
    }
    return cost;
}

int compareBtopSeconds(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compare-btop") == 0)
            return 60;
        if (std::strncmp(argv[i], "--compare-btop=", 15) == 0)
            return std::atoi(argv[i] + 15);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int compareSeconds = compareBtopSeconds(argc, argv);
    ProcessLoad load(realTarget);
    ProcFixture small(300);
    ProcFixture medium(1000);
    ProcFixture large(4000);
    std::printf("this machine: %zu processes (%zu idle children started)\n", countProcesses(),
                load.started());

    benchmark::RegisterBenchmark("SteadyPass/fixture300", steadyPass, small.root())->UseManualTime();
    benchmark::RegisterBenchmark("SteadyPass/fixture1000", steadyPass, medium.root())->UseManualTime();
    benchmark::RegisterBenchmark("SteadyPass/fixture4000", steadyPass, large.root())->UseManualTime();
    benchmark::RegisterBenchmark("SteadyPass/thisMachine", steadyPass, std::string("/"))->UseManualTime();
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--compare-btop", 14) != 0)
            arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (compareSeconds <= 0)
        return 0;
    std::printf("measuring btop for %d s at a 2 s refresh ...\n", compareSeconds);
    std::fflush(stdout);
    std::optional<BtopCost> btop = measureBtop(compareSeconds);
    std::printf("measuring the sampler for %d s at a 2 s period ...\n", compareSeconds);
    std::fflush(stdout);
    SamplerCost ours = measureSampler(compareSeconds);
    auto print = [](const char* who, const SamplerCost& cost) {
        std::printf(
            "%s: %.0f passes, %.2f ms process CPU per pass (children included), %.2f ms sampler-thread "
            "CPU per pass, %.2f %% of one core\n",
            who, cost.passes, cost.processMilliseconds, cost.workMilliseconds,
            cost.processMilliseconds / (period * 1e3) * 100);
    };
    print("sampler", ours);
    // As a user without the helper, other users' processes come from ps every 5 seconds.
    std::printf("measuring the sampler as uid 1000 without the helper for %d s ...\n", compareSeconds);
    std::fflush(stdout);
    csi_set_caller_uid(1000);
    SamplerCost asUser = measureSampler(compareSeconds);
    csi_set_caller_uid(-1);
    print("sampler as a user", asUser);
    if (!btop) {
        std::printf("btop could not be measured (not installed or did not start)\n");
        return 0;
    }
    std::printf("btop:    %.0f passes, %.2f ms CPU per pass\n", btop->passes, btop->cpuMillisecondsPerPass);
    if (btop->cpuMillisecondsPerPass > 0) {
        std::printf("ratio sampler / btop: %.2f process CPU, %.2f thread CPU (target at most 0.50)\n",
                    ours.processMilliseconds / btop->cpuMillisecondsPerPass,
                    ours.workMilliseconds / btop->cpuMillisecondsPerPass);
        std::printf("ratio sampler as a user / btop: %.2f process CPU, %.2f thread CPU\n",
                    asUser.processMilliseconds / btop->cpuMillisecondsPerPass,
                    asUser.workMilliseconds / btop->cpuMillisecondsPerPass);
    }
    return 0;
}
