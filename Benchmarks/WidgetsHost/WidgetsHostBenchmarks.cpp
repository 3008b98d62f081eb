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

// A program started on the display of this run (offscreen without one), measured three seconds after its start.
long residentAfterStart(const std::string& program)
{
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long kilobytes = residentKilobytes(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return kilobytes;
}

// The real host program with its four windows, beside a Qt program with four empty windows (the floor that
// Qt itself sets on this machine) in the same run.
void HostResidentMemoryWithFourWidgets(benchmark::State& state)
{
    const std::string host = std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/PlugIns/QuorvelWidgets";
    const std::string bare = std::string(QUORVEL_BINARY_DIR) + "/benchmark-peers/BareQtWindows";
    long kilobytes = -1, bareKilobytes = -1;
    for (auto _ : state) {
        kilobytes = residentAfterStart(host);
        bareKilobytes = residentAfterStart(bare);
    }
    if (kilobytes < 0 || bareKilobytes < 0) {
        state.SkipWithError("the host or the bare Qt program ended before it could be measured");
        return;
    }
    state.counters["rss_mb"] = static_cast<double>(kilobytes) / 1024;
    state.counters["bare_qt_mb"] = static_cast<double>(bareKilobytes) / 1024;
    state.counters["ratio"] = static_cast<double>(kilobytes) / static_cast<double>(bareKilobytes);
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
