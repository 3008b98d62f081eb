// Cost of grouping a machine of 2,000 processes: the first pass resolves every home and matches every process
// against the shipped guide; later passes should cost only hashed lookups per process.

#include "Platform/Bundles/DiskBundleInfoProvider.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// The static keeps one loaded guide for both benchmarks, so reading the file is paid once and
// outside the timed loops. If loading fails the benchmarks still run, but against an empty guide,
// and their times then say nothing about matching.
std::shared_ptr<const ProcessGuide> shippedGuide()
{
    static auto guide =
        ProcessGuide::load(std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json");
    return guide ? guide : ProcessGuide::empty();
}

// Start time and footprint are derived from the pid, so no two processes of the machine share them
// and repeated runs see the same data. The path is optional because kernel threads have none. The
// cpuShare is an eighth of cpu, so 3 gives 0.375.
ProcessSample sample(int pid, int ppid, std::optional<std::string> path, std::string name, std::uint32_t uid,
                     double cpu)
{
    ProcessSample process;
    process.pid = pid;
    process.ppid = ppid;
    process.uid = uid;
    process.startTime = 1'700'000'000'000'000ull + static_cast<std::uint64_t>(pid) * 1000;
    process.name = std::move(name);
    process.path = std::move(path);
    process.cpuOfOneCore = cpu;
    process.cpuShare = cpu / 8;
    process.footprint = 10'000'000 + static_cast<std::uint64_t>(pid);
    return process;
}

// 100 apps of 5 processes, 600 system daemons, 300 stray tools with a child each, 300 kernel threads.
std::vector<ProcessSample> machine()
{
    std::vector<ProcessSample> processes;
    int pid = 100;
    processes.push_back(sample(1, 0, "/usr/lib/systemd/systemd", "systemd", 0, 0.1));
    for (int app = 0; app < 100; ++app) {
        std::string bundle = "/opt/bench/App" + std::to_string(app) + ".app/Contents";
        // Remembers the app's own pid before the counter moves on, so that the helpers can name it
        // as parent: the first app is 100 with helpers 101 to 104, the next is 105.
        int main = pid;
        processes.push_back(sample(pid++, 1, bundle + "/MacOS/App" + std::to_string(app), "App", 1000, 3));
        for (int helper = 0; helper < 4; ++helper)
            processes.push_back(sample(pid++, main, bundle + "/Frameworks/Helper.app/Contents/MacOS/Helper",
                                       "Helper", 1000, 1));
    }
    // The remainder gives 60 different paths, each shared by ten daemons with different pids.
    for (int daemon = 0; daemon < 600; ++daemon)
        processes.push_back(sample(pid++, 1, "/usr/libexec/daemon" + std::to_string(daemon % 60),
                                   "daemon" + std::to_string(daemon % 60), 0, 0.2));
    for (int tool = 0; tool < 300; ++tool) {
        int parent = pid;
        processes.push_back(sample(pid++, 1, "/home/me/bin/tool" + std::to_string(tool), "tool", 1000, 0.5));
        processes.push_back(sample(pid++, parent, "/usr/bin/bash", "bash", 1000, 0));
    }
    // Fills up to exactly 2,000. The steps above leave 1 + 500 + 600 + 600 = 1,701 records, so
    // this adds 299. Changing an earlier count shifts this share, not the total.
    for (; processes.size() < 2000; ++pid)
        processes.push_back(sample(pid, 2, std::nullopt, "kworker/" + std::to_string(pid % 8) + ":1", 0, 0));
    return processes;
}

// A new Grouper in each iteration keeps what an earlier pass learned out of the measurement. The
// process list, guide and bundle provider are made before the loop, so building them isn't timed,
// though the provider object is shared by all iterations.
void firstPass(benchmark::State& state)
{
    auto processes = machine();
    auto guide = shippedGuide();
    auto bundles = std::make_shared<DiskBundleInfoProvider>();
    for (auto _ : state) {
        Grouper grouper(guide, bundles);
        benchmark::DoNotOptimize(grouper.group(processes, {}, {}));
    }
    state.counters["processes"] = static_cast<double>(processes.size());
}

void laterPasses(benchmark::State& state)
{
    auto processes = machine();
    Grouper grouper(shippedGuide(), std::make_shared<DiskBundleInfoProvider>());
    // This untimed pass fills the grouper with the same processes that the loop hands it again.
    // Without it the first iteration would carry the cost that firstPass measures.
    grouper.group(processes, {}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(grouper.group(processes, {}, {}));
    state.counters["processes"] = static_cast<double>(processes.size());
}

} // namespace

BENCHMARK(firstPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(laterPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
