// Cost of the apps table's rows (search, sort, expansion) and of the process list's entries, rebuilt on every
// redraw: 100 and 300 groups over 1,000, 3,000 and 5,000 processes, with and without a search, 20 groups
// expanded. Targets: rows under 2 ms at 3,000 processes; entries under 5 ms at 5,000 for every sort key.

#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "QuorvelApp/Screens/Apps/ProcessesTableEntries.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace quorvel;

// `groups` rows sharing `processes` processes, a few big ones first as on a real machine.
std::vector<AppGroup> machine(int groups, int processes)
{
    std::vector<AppGroup> apps;
    std::int32_t pid = 100;
    int left = processes;
    for (int g = 0; g < groups; ++g) {
        AppGroup group;
        group.id = "app:/usr/share/applications/app" + std::to_string(g) + ".desktop";
        group.name = (g % 3 == 0 ? "Editor " : g % 3 == 1 ? "browser " : "Tool ") + std::to_string(g);
        group.kind = AppGroup::Kind::app;
        group.cpuShare = (g * 37 % 101) / 10.0;
        group.memory = static_cast<std::uint64_t>(g * 7919 % 1000) << 20;
        group.doing = g % 2 ? "Idle" : "Busy in 3 tabs";
        group.safe.label = g % 4 ? "Save first" : "Yes";
        if (g % 5 == 0)
            group.watts = g / 10.0;
        const int count = g == groups - 1 ? left : std::max(1, std::min(left - (groups - g - 1), g < 10 ? processes / 20 : processes / groups / 2));
        for (int p = 0; p < count; ++p) {
            ProcessSample process;
            process.pid = pid++;
            process.startTime = 1'700'000'000'000'000ull + static_cast<std::uint64_t>(process.pid);
            process.uid = p % 3 == 0 ? 0 : 1000;
            process.name = (p == 0 ? group.name : "helper-" + std::to_string(p % 40)) + " " + std::to_string(g);
            process.cpuOfOneCore = (p * 13 % 50) / 4.0;
            process.cpuShare = *process.cpuOfOneCore / 8;
            process.footprint = static_cast<std::uint64_t>(p % 17 + 1) << 20;
            process.threads = p % 30 + 1;
            group.processes.push_back(std::move(process));
        }
        left -= count;
        apps.push_back(std::move(group));
    }
    return apps;
}

void rows(benchmark::State& state)
{
    const std::vector<AppGroup> apps = machine(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    AppsTable::Options options;
    // A search that matches nothing is the slowest: every process name of every group is read.
    options.search = state.range(2) ? " no such program " : "";
    options.sortColumn = SortColumn::cpu;
    for (int g = 0; g < 20; ++g)
        options.expanded.insert(apps[static_cast<std::size_t>(g * 3)].id);
    for (auto _ : state)
        benchmark::DoNotOptimize(AppsTable::rows(apps, options));
    state.SetLabel(std::to_string(state.range(0)) + " groups, " + std::to_string(state.range(1)) + " processes" +
                   (state.range(2) ? ", search" : ""));
}
BENCHMARK(rows)->ArgsProduct({{100, 300}, {1000, 3000, 5000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void sortByName(benchmark::State& state)
{
    const std::vector<AppGroup> apps = machine(static_cast<int>(state.range(0)), 3000);
    std::vector<const AppGroup*> pointers;
    for (const AppGroup& group : apps)
        pointers.push_back(&group);
    for (auto _ : state)
        benchmark::DoNotOptimize(AppsTable::sorted(pointers, SortColumn::name, true));
}
BENCHMARK(sortByName)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void entries(benchmark::State& state)
{
    const std::vector<AppGroup> apps = machine(300, 5000);
    const auto column = static_cast<SortColumn>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessesTable::entries(apps, "", column, false));
    state.SetLabel(std::string(rawValue(column)) + ", 5000 processes");
}
BENCHMARK(entries)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

void entriesWithSearch(benchmark::State& state)
{
    const std::vector<AppGroup> apps = machine(300, 5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessesTable::entries(apps, "helper-1", SortColumn::cpu, false));
}
BENCHMARK(entriesWithSearch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
