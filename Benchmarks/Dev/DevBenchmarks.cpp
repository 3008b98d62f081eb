// Finding the development servers in one pass of a busy developer machine: 2,000 processes in 40 rows and
// 200 listening ports of 100 processes, their working folders in project trees under a temporary home (so
// every server's git-root walk touches the file system), and the default git-root walk.

#include "QuorvelCore/Dev/DevServers.hpp"
#include "Support/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace quorvel {
namespace {

// Holds one busy machine as data: a snapshot of rows, processes and ports, and on disk the project
// folders that the ports' working folders point to. The folder member must live as long as the
// snapshot is searched, since those paths lie beneath it.
struct Machine {
    testing::TemporaryFolder folder;
    std::string home;
    Snapshot snapshot;

    Machine(int processes, int listeners, int portsEach)
    {
        home = folder.path("home");
        for (int project = 0; project < 20; ++project) {
            std::string root = home + "/code/project" + std::to_string(project);
            // The .git folder sits three levels above packages/web/src, so a walk from a server's
            // working folder climbs through web and packages before it finds the project root.
            std::filesystem::create_directories(root + "/.git");
            std::filesystem::create_directories(root + "/packages/web/src");
        }
        for (int row = 0; row < 40; ++row) {
            AppGroup group;
            group.id = "row" + std::to_string(row);
            group.name = group.id;
            group.kind = row % 2 ? AppGroup::Kind::app : AppGroup::Kind::unknown;
            snapshot.apps.push_back(std::move(group));
        }
        for (int pid = 100; pid < 100 + processes; ++pid) {
            ProcessSample process;
            process.pid = pid;
            process.ppid = 1;
            process.startTime = static_cast<std::uint64_t>(pid) * 1000;
            process.name = pid % 3 ? "node" : "python3.11";
            process.path = pid % 3 ? "/usr/bin/node" : "/usr/bin/python3.11";
            process.cpuOfOneCore = pid % 7;
            process.footprint = 50'000'000;
            // The row index relies on the 40 rows pushed above; pid 100 lands in row 20 and pid
            // 140 again in row 20.
            snapshot.apps[static_cast<std::size_t>(pid % 40)].processes.push_back(std::move(process));
        }
        for (int i = 0; i < listeners; ++i) {
            // Spreads the listeners evenly over the pids. With 2,000 processes and 100 listeners
            // the step is 20, giving pids 100, 120 and so on to 2080, which fall alternately in
            // rows 20 and 0. Keep listeners at or below processes, or the step becomes 0 and every
            // port belongs to pid 100.
            std::int32_t pid = 100 + i * (processes / listeners);
            std::string folder = home + "/code/project" + std::to_string(i % 20) + "/packages/web/src";
            for (int port = 0; port < portsEach; ++port)
                snapshot.ports.push_back({3000 + i * portsEach + port, pid, "node", false, folder});
        }
    }
};

void BM_FindDevServers(benchmark::State& state)
{
    Machine machine(2000, 100, 2);
    std::size_t found = 0;
    for (auto _ : state) {
        auto servers = DevServers::find(machine.snapshot, machine.home);
        found = servers.size();
        benchmark::DoNotOptimize(servers);
    }
    state.counters["servers"] = static_cast<double>(found);
}
BENCHMARK(BM_FindDevServers)->Unit(benchmark::kMicrosecond);

void BM_StopTargetsOfALargeTable(benchmark::State& state)
{
    std::vector<DevServers::ProcessLink> table;
    // From pid 100 up each parent is half the pid, so the table is a deep binary tree. Pid 100 has
    // the children 200 and 201, then 400 to 403, down to 6400 to 6463: 126 descendants over six
    // levels.
    for (std::int32_t pid = 2; pid < 8000; ++pid)
        table.push_back({pid, pid < 100 ? 1 : pid / 2, 0});
    for (auto _ : state)
        benchmark::DoNotOptimize(DevServers::stopTargets(100, table));
}
BENCHMARK(BM_StopTargetsOfALargeTable)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel

BENCHMARK_MAIN();
