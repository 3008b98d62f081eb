// Cost of one verdict pass: 100 app rows of 20 processes each, with a spread of CPU so that some processes
// and rows carry trackers, in steady state (the engine has already seen the same processes).

#include "QuorvelCore/Verdict/VerdictEngine.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace quorvel;

Snapshot manyGroups(int groups, int perGroup, bool busy = true)
{
    Snapshot s;
    s.completeness = Completeness::full;
    s.system.coreCount = 16;
    s.system.cpu.total = 55;
    s.system.memory.pressure = MemoryPressure::warning;
    s.system.heat.cpuCelsius = 70;
    s.system.heat.fans = {FanSample{3000, 1200, 6000}};
    s.system.disk = DiskSample{500'000'000'000ull, 100'000'000'000ull};
    std::int32_t pid = 100;
    for (int g = 0; g < groups; ++g) {
        AppGroup group;
        group.id = "com.example.app" + std::to_string(g);
        group.name = "App " + std::to_string(g);
        group.kind = AppGroup::Kind::app;
        for (int p = 0; p < perGroup; ++p) {
            ProcessSample process;
            process.pid = pid++;
            process.startTime = 1'700'000'000'000'000ull + static_cast<std::uint64_t>(process.pid);
            process.name = "helper" + std::to_string(p);
            // Every seventh process is busy enough to be tracked; the rest idle along.
            process.cpuOfOneCore = busy && p % 7 == 0 ? 60.0 + g % 40 : 0.4 * (p % 5);
            process.cpuShare = *process.cpuOfOneCore / 16;
            group.cpuShare += *process.cpuShare;
            group.processes.push_back(std::move(process));
        }
        group.mainPID = group.processes.front().pid;
        s.apps.push_back(std::move(group));
    }
    return s;
}

void BM_EvaluateSteadyState(benchmark::State& state)
{
    // Argument 1: busy rows with findings (41 of them once every hold has passed); 0: a quiet machine.
    bool busy = state.range(0) == 1;
    Snapshot snapshot = manyGroups(100, 20, busy);
    if (!busy)
        snapshot.system.memory.pressure = MemoryPressure::normal;
    VerdictEngine engine;
    double uptime = 0;
    for (int warm = 0; warm < 100; ++warm) { // past every hold, so findings and trackers are all live
        snapshot.uptime = uptime += 2;
        engine.evaluate(snapshot);
    }
    for (auto _ : state) {
        snapshot.uptime = uptime += 2;
        benchmark::DoNotOptimize(engine.evaluate(snapshot));
    }
    state.counters["processes"] = 2000;
    Verdict last = engine.evaluate(snapshot);
    state.counters["findings"] = static_cast<double>(last.others.size() + (last.primary ? 1 : 0));
}
BENCHMARK(BM_EvaluateSteadyState)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
