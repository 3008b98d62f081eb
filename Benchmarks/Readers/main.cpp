// The readers' benchmarks: the process table against its floor on this machine's /proc (brought to about
// 1,100 processes with idle children) and on a generated tree of 2,000 processes, and one read of each
// machine reader. Option --compare-btop[=seconds] first measures btop's CPU per pass under the same load.
#include "BtopProbe.hpp"
#include "ChildRegistry.hpp"
#include "ProcFixture.hpp"
#include "ProcessLoad.hpp"
#include "ProcessTableBenchmarks.hpp"
#include "ReaderBenchmarks.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quorvel::bench;

namespace {

constexpr size_t realTarget = 1100;
constexpr size_t fixtureProcesses = 2000;

// Keeps each benchmark's CPU time per iteration (the median when run with --benchmark_repetitions) so the
// ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            bool single = run.run_type == Run::RT_Iteration && run.iterations > 0;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median)
                cpuMilliseconds[run.run_name.str()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        }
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
    // Before any thread starts: an interrupted run still stops and reaps the idle children.
    ChildRegistry::cleanUpOnInterrupt();
    int btopSeconds = compareBtopSeconds(argc, argv);
    ProcessLoad load(realTarget);
    ProcFixture fixture(fixtureProcesses);
    printf("real /proc: %zu processes (%zu idle children started); fixture: %zu processes\n",
           countProcesses(), load.started(), fixtureProcesses);

    std::optional<BtopCost> btop;
    if (btopSeconds > 0) {
        printf("measuring btop for %d s ...\n", btopSeconds);
        fflush(stdout);
        btop = measureBtop(btopSeconds);
    }

    registerProcessTableBenchmarks(fixture.root());
    registerReaderBenchmarks();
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
        printf("btop (2 s refresh, %.0f s, %.0f passes): %.2f ms CPU per pass\n", btop->seconds, btop->passes,
               btop->cpuMillisecondsPerPass);
    else if (btopSeconds > 0)
        printf("btop could not be measured (not installed or did not start)\n");
    return 0;
}
