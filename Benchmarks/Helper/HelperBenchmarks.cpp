// The helper's costs: one allProcessStats on generated /proc trees of 2,000 and 8,000 processes (time,
// heap allocations, reply size), the hello round trip over the real socket (p50 and p99), and the resident
// memory of a running helper after it has served a statistics request (target: at most 4 MB).

#include "AllocationCounter.hpp"
#include "ProcFixture.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/Process/ChildProcess.hpp"
#include "QuorvelHelper/HelperService.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::bench {
namespace {

void allProcessStats(benchmark::State& state)
{
    ProcFixture fixture(static_cast<size_t>(state.range(0)));
    csi_set_root(fixture.root().c_str());
    csysinfo::ProcessBuffer buffer;
    std::size_t records = 0, bytes = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        uint64_t before = allocationCount();
        std::vector<ProcessStatsWire> stats = HelperService::read(buffer);
        std::optional<std::string> batch = ProcessStatsWire::encodeBatch(stats);
        allocations = allocationCount() - before;
        records = stats.size();
        bytes = batch ? batch->size() : 0;
        benchmark::DoNotOptimize(batch);
    }
    csi_set_root(nullptr);
    state.counters["records"] = double(records);
    state.counters["replyBytes"] = double(bytes);
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(allProcessStats)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A helper in a private copy of the bundle, with copies of the probe where the app is installed (the
// helper serves only the installed app and tool), on a socket of its own with a simulated SMC.
struct RunningHelper {
    RunningHelper()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/quorvel-bench-XXXXXX";
        folder = mkdtemp(pattern);
        fs::create_directories(folder + "/X.app/Contents/MacOS");
        fs::create_directories(folder + "/run");
        app = folder + "/X.app/Contents/MacOS/Quorvel";
        std::string helper = folder + "/X.app/Contents/MacOS/QuorvelHelper";
        fs::copy_file(std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/MacOS/QuorvelHelper", helper);
        fs::copy_file(std::string(QUORVEL_BINARY_DIR) + "/bin/quorvel-helper-probe", app);
        socket = folder + "/run/helper.sock";
        std::string fixture = std::string(QUORVEL_FIXTURES_DIR) + "/SMC/smc-two-fans-unlock.json";
        std::vector<const char*> argv = {helper.c_str(), "--socket", socket.c_str(), "--smc-fixture",
                                         fixture.c_str(), nullptr};
        posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ);
        for (int i = 0; i < 200 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~RunningHelper()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(folder);
    }
    // "VmRSS" (everything resident, shared library pages included) or "RssAnon" (the helper's own memory).
    double residentKB(const std::string& field) const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field + ":", 0) == 0)
                return std::stod(line.substr(field.size() + 1));
        return 0;
    }
    std::string folder, socket, app;
    pid_t pid = -1;
};

// The probe (standing in for the app) times its hello calls; a statistics request comes first so that the
// helper's resident size includes a full batch.
void helloRoundTrip(benchmark::State& state)
{
    RunningHelper helper;
    std::string output;
    for (auto _ : state) {
        ChildProcess::Options options;
        options.path = helper.app;
        options.arguments = {"--socket", helper.socket, "--stats-pid", "1", "--hello-rounds", "2000"};
        options.timeoutSeconds = 60;
        output = ChildProcess::run(options).output;
    }
    double p50 = 0, p99 = 0;
    if (std::sscanf(output.c_str() + std::min(output.size(), output.find("hello rounds:")),
                    "hello rounds: %*d p50 %lf us p99 %lf us", &p50, &p99) != 2) {
        state.SkipWithError(("the probe said: " + output).c_str());
        return;
    }
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["helperRSS_KB"] = helper.residentKB("VmRSS");
    state.counters["helperAnon_KB"] = helper.residentKB("RssAnon");
}
BENCHMARK(helloRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
