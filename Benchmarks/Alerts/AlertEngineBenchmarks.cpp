// Cost of one alert evaluation with 300 app rows of 10 processes each, and the size of the engine's maps:
// trackers must exist only for rows near the CPU level, and rows that leave must take theirs with them.

#include "QuorvelCore/Alerts/AlertEngine.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace quorvel;

constexpr int groupCount = 300;
constexpr int processesPerGroup = 10;

AppGroup makeGroup(int serial, std::int32_t& pid, double busiest)
{
    AppGroup group;
    group.id = "com.example.app" + std::to_string(serial);
    group.name = "App " + std::to_string(serial);
    group.kind = serial % 10 == 0 ? AppGroup::Kind::unknown : AppGroup::Kind::app;
    for (int p = 0; p < processesPerGroup; ++p) {
        ProcessSample process;
        process.pid = pid++;
        process.startTime = 1'700'000'000'000'000ull + static_cast<std::uint64_t>(process.pid);
        process.name = "helper" + std::to_string(p);
        process.cpuOfOneCore = p == 0 ? busiest : 0.3 * (p % 5);
        group.processes.push_back(std::move(process));
    }
    group.mainPID = group.processes.front().pid;
    return group;
}

// Row `serial`'s main process: a third of the rows climb slowly from 40 to 99 and drop back, crossing the
// default level of 80 long enough to alert now and then; the rest idle.
double busyness(int serial, int pass)
{
    if (serial % 3 != 0)
        return 2.0;
    return 40.0 + (serial * 7 + pass / 4) % 60;
}

Snapshot machine(int firstSerial, int pass)
{
    Snapshot s;
    s.system.memory.pressure = MemoryPressure::warning;
    s.system.heat.cpuCelsius = 80;
    s.system.heat.fans = {FanSample{3000, 1200, 6000}};
    s.system.disk = DiskSample{500'000'000'000ull, 100'000'000'000ull};
    BatterySample battery;
    battery.onBattery = true;
    battery.percent = 70;
    s.system.battery = battery;
    std::int32_t pid = 100;
    for (int g = 0; g < groupCount; ++g)
        s.apps.push_back(makeGroup(firstSerial + g, pid, busyness(firstSerial + g, pass)));
    NormalBusyItem indexing;
    indexing.processes = {s.apps[5].processes[0].id(), s.apps[6].processes[0].id()};
    s.normalBusy = {indexing};
    return s;
}

void advance(Snapshot& s, double& uptime, int firstSerial, int pass)
{
    s.uptime = uptime += 2;
    s.at = 1'800'000'000 + uptime;
    for (int g = 0; g < groupCount; ++g)
        s.apps[g].processes[0].cpuOfOneCore = busyness(firstSerial + g, pass);
}

// The same 300 rows pass after pass, their CPU moving around the level.
void BM_EvaluateSteadyRows(benchmark::State& state)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Verdict verdict;
    Snapshot snapshot = machine(0, 0);
    double uptime = 0;
    int pass = 0;
    std::size_t mostTrackers = 0;
    for (auto _ : state) {
        advance(snapshot, uptime, 0, ++pass);
        benchmark::DoNotOptimize(engine.evaluate(snapshot, verdict));
        mostTrackers = std::max(mostTrackers, engine.cpu.size());
    }
    state.counters["mostTrackers"] = static_cast<double>(mostTrackers);
    state.counters["quietKeys"] = static_cast<double>(engine.quietUntil.size());
}
BENCHMARK(BM_EvaluateSteadyRows);

// Rows come and go: every 10 passes the window of 300 rows moves on by 30, so trackers of rows that left
// must be pruned for the map to stay bounded.
void BM_EvaluateChangingRows(benchmark::State& state)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Verdict verdict;
    double uptime = 0;
    int pass = 0;
    int firstSerial = 0;
    Snapshot snapshot = machine(firstSerial, 0);
    std::size_t mostTrackers = 0;
    for (auto _ : state) {
        if (++pass % 10 == 0) {
            state.PauseTiming();
            firstSerial += 30;
            snapshot = machine(firstSerial, pass);
            state.ResumeTiming();
        }
        advance(snapshot, uptime, firstSerial, pass);
        benchmark::DoNotOptimize(engine.evaluate(snapshot, verdict));
        mostTrackers = std::max(mostTrackers, engine.cpu.size());
    }
    state.counters["mostTrackers"] = static_cast<double>(mostTrackers);
    state.counters["finalTrackers"] = static_cast<double>(engine.cpu.size());
    state.counters["latches"] = static_cast<double>(engine.cpuAlertedFor.size());
    state.counters["quietKeys"] = static_cast<double>(engine.quietUntil.size());
    state.counters["rowsSeen"] = static_cast<double>(firstSerial + groupCount);
}
BENCHMARK(BM_EvaluateChangingRows);

// A quiet machine: no row near the level, so no tracker at all.
void BM_EvaluateQuietRows(benchmark::State& state)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Verdict verdict;
    Snapshot snapshot = machine(0, 0);
    for (AppGroup& group : snapshot.apps)
        group.processes[0].cpuOfOneCore = 3;
    double uptime = 0;
    for (auto _ : state) {
        snapshot.uptime = uptime += 2;
        benchmark::DoNotOptimize(engine.evaluate(snapshot, verdict));
    }
    state.counters["trackers"] = static_cast<double>(engine.cpu.size());
}
BENCHMARK(BM_EvaluateQuietRows);

} // namespace

BENCHMARK_MAIN();
