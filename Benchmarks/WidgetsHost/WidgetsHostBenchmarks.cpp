// The widget host's costs: each view drawn at two pixels per point (the host redraws a widget at each new
// entry), and the resident memory of the host program with all four widgets on screen (target: 25 MB).
// Timings on a machine shared with other builds vary; compare runs on a quiet machine.

#include "Support/TestPaths.hpp"
#include "WidgetWindow.hpp"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quorvel {
namespace {

void RenderAtDeviceRatioTwo(benchmark::State& state)
{
    const auto kind = static_cast<WidgetKind>(state.range(0));
    QuorvelEntry entry{WidgetSnapshot::placeholder().at, WidgetSnapshot::placeholder(), std::nullopt};
    for (auto _ : state)
        benchmark::DoNotOptimize(WidgetWindow::render(kind, entry, Appearance::light, 2));
    state.SetLabel(std::string(WidgetKinds::shortName(kind)));
    state.counters["target_ms"] = 16; // within one frame
}
BENCHMARK(RenderAtDeviceRatioTwo)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The real host program with its four windows, on the display of this run (offscreen without one), three
// seconds after its start.
void HostResidentMemoryWithFourWidgets(benchmark::State& state)
{
    const std::string program = std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/PlugIns/QuorvelWidgets";
    long kilobytes = -1;
    for (auto _ : state) {
        pid_t pid = -1;
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("couldn't start the host");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kilobytes = residentKilobytes(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (kilobytes < 0)
        state.SkipWithError("the host ended before it could be measured");
    state.counters["rss_mb"] = static_cast<double>(kilobytes) / 1024;
    state.counters["target_mb"] = 25;
}
BENCHMARK(HostResidentMemoryWithFourWidgets)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    if (getenv("DISPLAY") == nullptr && getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
