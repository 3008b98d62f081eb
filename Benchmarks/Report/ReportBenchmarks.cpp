// ReportBuilder.build as the report sheet calls it on every redraw and tick-box click: a busy machine of 40
// apps with 13 processes each, four days of history and 60 startup items. Target: under 1 ms.
#include "QuorvelCore/Report/ReportBuilder.hpp"

#include <benchmark/benchmark.h>

namespace quorvel {
namespace {

// A fixed moment, so the report's input doesn't change from run to run.
constexpr double now = 1'800'000'000;

// Builds 40 groups of 13, so 520 processes, with fixed values throughout.
Snapshot machine()
{
    Snapshot snapshot;
    snapshot.at = now;
    for (int i = 0; i < 40; ++i) {
        AppGroup group;
        group.id = "app:" + std::to_string(i);
        group.name = "Example " + std::to_string(i);
        group.kind = AppGroup::Kind::app;
        // Shares fall off from 30 for the first app through 15 and 10 to 0.75 for the last, so the
        // groups are already in descending order.
        group.cpuShare = 30.0 / double(i + 1);
        for (int p = 0; p < 13; ++p) {
            ProcessSample process;
            // Gives distinct pids without gaps, from 100 to 39 × 13 + 12 + 100 = 619.
            process.pid = 100 + i * 13 + p;
            process.name = group.name + " Helper " + std::to_string(p);
            // Splits the group's share evenly, so its processes add up to it again: 30 / 13 is
            // about 2.31 each in the first app.
            process.cpuOfOneCore = group.cpuShare / 13;
            process.footprint = 50'000'000;
            group.processes.push_back(process);
        }
        snapshot.apps.push_back(std::move(group));
    }
    snapshot.system.memory.total = 16ull << 30;
    snapshot.system.memory.used = 9ull << 30;
    snapshot.system.battery = BatterySample{};
    snapshot.system.battery->percent = 64;
    snapshot.system.disk = DiskSample{};
    snapshot.system.disk->total = 500'000'000'000;
    snapshot.system.disk->free = 80'000'000'000;
    snapshot.system.heat.cpuCelsius = 58;
    return snapshot;
}

// The inputs are made once ahead of the loop, so the timing covers build() and the release of its
// result, not the set-up.
void ReportBuild(benchmark::State& state)
{
    const Snapshot snapshot = machine();
    Verdict verdict = Verdict::starting();
    verdict.headline = "Example 0 is slowing your computer down.";
    MachineInfo info;
    info.modelName = "Example Laptop";
    info.chip = "Example CPU";
    info.memoryBytes = 16ull << 30;
    info.coreCount = 8;
    ReportBuilder::Past past;
    past.tightMemoryMinutes = 42;
    past.hottest = 81;
    for (int i = 0; i < 3; ++i) {
        Incident incident;
        // The incidents start one, two and three days before now, and each lasts 1800 s, the 30
        // minutes its title mentions.
        incident.start = now - 86400 * (i + 1);
        incident.end = incident.start + 1800;
        incident.title = "Example used a lot of CPU for 30 minutes";
        past.incidents.push_back(incident);
    }
    // Shares of 3.5, 1.75, 1.17, 0.88 and 0.7, again in descending order.
    for (int i = 0; i < 5; ++i)
        past.topApps.push_back({"Example " + std::to_string(i), 3.5 / (i + 1)});
    std::vector<StartupItem> startup(60);
    // Indexes 0, 7, ... 56 are marked as having a missing program, so 9 of the 60 items; the
    // others keep their default values.
    for (std::size_t i = 0; i < startup.size(); i += 7) {
        startup[i].programPath = "/opt/gone/" + std::to_string(i);
        startup[i].programExists = false;
    }
    ReportBuilder::Options options;
    // Both options are switched on to go with the two personal values filled in below; the middle
    // one stays empty.
    options.macName = options.serialNumber = true;
    const ReportBuilder::Personal personal{std::string("Al's computer"), std::nullopt, std::string("C02XK1ABCDEF")};
    const ReportBuilder builder;
    // DoNotOptimize keeps the compiler from dropping a result nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.build(options, info, "Debian GNU/Linux 12 (bookworm)", snapshot, verdict, past,
                                               startup, personal, now, "Europe/Berlin"));
}
BENCHMARK(ReportBuild)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel

BENCHMARK_MAIN();
