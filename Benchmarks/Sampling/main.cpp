// The sampler's cost: thread CPU of one steady-state pass (every reader due at that tick, grouping,
// normal-busy detection, verdict and timeline) at the 2-second visible period, on generated /proc trees of
// 300, 1,000 and 4,000 processes and on this machine brought to about 1,100 processes.
//
// With --compare-btop[=seconds] it also runs btop and then the sampler itself, each for that long at a
// 2-second refresh under the same load, and prints the process CPU (children included) per pass of both.
#include "PeerRun.hpp"
#include "ProcFixture.hpp"
#include "ProcessLoad.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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

// Both measured from outside over the same seconds at the same load: CPU per 2-second pass (children
// included) and resident memory at the end.
struct Side {
    double millisecondsPerPass = 0;
    double rssMB = 0;
};

std::pair<Side, Side> measurePair(const PeerRun& sampler, const PeerRun& btop, int seconds)
{
    std::this_thread::sleep_for(std::chrono::seconds(8)); // the new processes are seen and settled
    std::optional<ChildUse> samplerBefore = sampler.use();
    std::optional<ChildUse> btopBefore = btop.use();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::optional<ChildUse> samplerAfter = sampler.use();
    std::optional<ChildUse> btopAfter = btop.use();
    double passes = seconds / period;
    auto side = [passes](const std::optional<ChildUse>& before, const std::optional<ChildUse>& after) {
        Side result;
        if (before && after) {
            result.millisecondsPerPass = (after->cpuSeconds - before->cpuSeconds) * 1e3 / passes;
            result.rssMB = static_cast<double>(after->rssKB) / 1024.0;
        }
        return result;
    };
    return {side(samplerBefore, samplerAfter), side(btopBefore, btopAfter)};
}

// The sampler tool (the app's whole pass, usage for every process) and btop side by side, at about 1,100,
// 4,000 and 8,000 processes, then back at 1,100 to see memory given back. Run once as root and once as an
// unprivileged user for the four figures.
void compareWithBtop(int seconds)
{
    std::string samplerPath = std::string(QUORVEL_BINARY_DIR) + "/bin/quorvel-sampler";
    if (access("/usr/bin/btop", X_OK) != 0 || access(samplerPath.c_str(), X_OK) != 0) {
        std::printf("btop or %s missing: no comparison\n", samplerPath.c_str());
        return;
    }
    // A private home with an explicit 2-second refresh, so nobody's own btop settings count.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-btop-XXXXXX").string();
    std::filesystem::path home = mkdtemp(pattern.data());
    std::filesystem::create_directories(home / ".config/btop");
    { std::ofstream(home / ".config/btop/btop.conf") << "update_ms = 2000\n"; }
    std::vector<std::string> environment{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                         "TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    std::printf("comparison as uid %u, %d s per measurement, 2 s period for both\n", getuid(), seconds);
    std::printf("%10s  %22s  %18s  %6s  %16s  %12s\n", "processes", "sampler ms CPU/pass", "btop ms CPU/pass",
                "ratio", "sampler RSS MB", "btop RSS MB");
    {
        PeerRun sampler({samplerPath, "--period", "2"}, environment, false);
        PeerRun btop({"/usr/bin/btop", "--utf-force"}, environment, true);
        auto row = [&](const char* label) {
            auto [ours, theirs] = measurePair(sampler, btop, seconds);
            std::printf("%10zu  %22.2f  %18.2f  %6.2f  %16.1f  %12.1f   %s\n", countProcesses(),
                        ours.millisecondsPerPass, theirs.millisecondsPerPass,
                        theirs.millisecondsPerPass > 0 ? ours.millisecondsPerPass / theirs.millisecondsPerPass : 0.0,
                        ours.rssMB, theirs.rssMB, label);
            std::fflush(stdout);
        };
        row("about 1,100");
        {
            ProcessLoad more(4000);
            row("about 4,000");
        }
        {
            ProcessLoad most(8000);
            row("about 8,000");
        }
        row("back at about 1,100");
    }
    std::filesystem::remove_all(home);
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
    compareWithBtop(compareSeconds);
    return 0;
}
