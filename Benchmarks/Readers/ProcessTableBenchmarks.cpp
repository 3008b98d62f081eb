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
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvel::bench {
namespace {

constexpr int tableCapacity = 16384; // room for the largest fixture and this machine under load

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

} // namespace

void registerProcessTableBenchmarks(const std::string& fixtureRoot)
{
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
}

} // namespace quorvel::bench
