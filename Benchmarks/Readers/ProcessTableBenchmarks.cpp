// The process table read against its floor: a loop that only re-reads /proc/<pid>/stat of every process
// through descriptors kept open. Both on this machine's /proc (brought to about 1,100 processes with idle
// children) and on a generated tree of 2,000 processes. Options: --compare-btop[=seconds] also measures
// btop's CPU per pass.
#include "AllocationCounter.hpp"
#include "BtopProbe.hpp"
#include "ProcFixture.hpp"
#include "ProcessLoad.hpp"

#include "CSysInfo/CSysInfo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quorvel::bench;

namespace {

constexpr size_t realTarget = 1100;
constexpr size_t fixtureProcesses = 2000;
constexpr int tableCapacity = 8192;

std::vector<int> openStatDescriptors(const std::string& root)
{
    std::vector<int> descriptors;
    std::string proc = root + "/proc";
    if (DIR* folder = opendir(proc.c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            std::string path = proc + "/" + entry->d_name + "/stat";
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                descriptors.push_back(fd);
        }
        closedir(folder);
    }
    return descriptors;
}

void floorLoop(benchmark::State& state, const std::string& root)
{
    std::vector<int> descriptors = openStatDescriptors(root);
    char buffer[1024];
    for (auto _ : state) {
        for (int fd : descriptors)
            benchmark::DoNotOptimize(pread(fd, buffer, sizeof buffer, 0));
    }
    state.counters["processes"] = double(descriptors.size());
    for (int fd : descriptors)
        close(fd);
}

void tableRead(benchmark::State& state, const std::string& root)
{
    csi_set_root(root.c_str());
    std::vector<csi_proc> records(tableCapacity);
    int count = 0;
    // Warm: descriptors opened, buffers grown, every process's costlier files read once.
    for (int pass = 0; pass < 3; ++pass)
        count = csi_list_processes(records.data(), tableCapacity, 1);
    uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        count = csi_list_processes(records.data(), tableCapacity, 1);
        benchmark::DoNotOptimize(records.data());
    }
    uint64_t allocations = allocationCount() - allocationsBefore;
    int withUsage = 0, withIo = 0;
    for (int i = 0; i < count; ++i) {
        withUsage += records[i].has_rusage ? 1 : 0;
        withIo += records[i].disk_read + records[i].disk_write > 0 ? 1 : 0;
    }
    state.counters["processes"] = count;
    state.counters["withUsage"] = withUsage;
    state.counters["withDiskIO"] = withIo;
    state.counters["allocsPerPass"] = double(allocations) / double(state.iterations());
    csi_set_root(nullptr);
}

// Keeps each run's CPU time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuMilliseconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuMilliseconds;
};

int compareBtopSeconds(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--compare-btop") == 0)
            return 60;
        if (strncmp(argv[i], "--compare-btop=", 15) == 0)
            return atoi(argv[i] + 15);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int btopSeconds = compareBtopSeconds(argc, argv);
    auto load = std::make_unique<ProcessLoad>(realTarget);
    ProcFixture fixture(fixtureProcesses);
    printf("real /proc: %zu processes (%zu idle children started); fixture: %zu processes\n",
           countProcesses(), load->started(), fixtureProcesses);

    std::optional<BtopCost> btop;
    if (btopSeconds > 0) {
        printf("measuring btop for %d s ...\n", btopSeconds);
        fflush(stdout);
        btop = measureBtop(btopSeconds);
    }

    std::string fixtureRoot = fixture.root();
    benchmark::RegisterBenchmark("Floor/real", [](benchmark::State& s) {
        floorLoop(s, "");
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Table/real", [](benchmark::State& s) {
        tableRead(s, "/");
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/fixture", [fixtureRoot](benchmark::State& s) {
        floorLoop(s, fixtureRoot);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Table/fixture", [fixtureRoot](benchmark::State& s) {
        tableRead(s, fixtureRoot);
    })->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const char* table, const char* floor) {
        auto t = reporter.cpuMilliseconds.find(table);
        auto f = reporter.cpuMilliseconds.find(floor);
        if (t != reporter.cpuMilliseconds.end() && f != reporter.cpuMilliseconds.end() && f->second > 0)
            printf("%-14s %.3f ms CPU per pass, floor %.3f ms, ratio %.2fx (target <= 2x)\n", table,
                   t->second, f->second, t->second / f->second);
    };
    ratio("Table/real", "Floor/real");
    ratio("Table/fixture", "Floor/fixture");
    if (btop)
        printf("btop 1.2.13 (2 s refresh, %.0f s, %.0f passes): %.2f ms CPU per pass\n", btop->seconds,
               btop->passes, btop->cpuMillisecondsPerPass);
    else if (btopSeconds > 0)
        printf("btop could not be measured (not installed or did not start)\n");
    return 0;
}
