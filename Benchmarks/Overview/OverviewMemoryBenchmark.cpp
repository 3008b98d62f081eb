// Resident memory of the running app after five minutes with its window open on the overview, next to GNOME
// System Monitor's measured in the same run on the same private X server. The peer is installed from this
// benchmark's set-up (scripts/install-gnome-system-monitor) when it is missing; without it the run says why.
// QUORVEL_RSS_SECONDS shortens the five minutes for a quick look; QUORVEL_RSS_SCREEN opens another screen
// ("cpu", "memory") in place of the overview. Target: the app at most half the peer.

#include "PeerRun.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr const char* peerPath = "/usr/bin/gnome-system-monitor";

// Runs a command to its end; true when it exits with 0.
bool runToEnd(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool peerInstalled()
{
    if (std::filesystem::exists(peerPath))
        return true;
    runToEnd({"bash", std::string(QUORVEL_SOURCE_DIR) + "/scripts/install-gnome-system-monitor"});
    return std::filesystem::exists(peerPath);
}

// A display number no X server uses yet.
int freeDisplay()
{
    for (int display = 90 + static_cast<int>(getpid() % 50);; ++display)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
            return display;
}

double megabytes(const std::optional<bench::ChildUse>& use)
{
    return use ? static_cast<double>(use->rssKB) / 1024.0 : 0;
}

void AppMemoryNextToGnomeSystemMonitor(benchmark::State& state)
{
    if (!peerInstalled()) {
        state.SkipWithError("GNOME System Monitor is not installed and could not be installed (apt-get failed)");
        return;
    }
    if (!std::filesystem::exists("/usr/bin/Xvfb")) {
        state.SkipWithError("Xvfb is missing");
        return;
    }
    const char* seconds = std::getenv("QUORVEL_RSS_SECONDS");
    const int runFor = seconds != nullptr && std::atoi(seconds) > 0 ? std::atoi(seconds) : 300;
    for (auto _ : state) {
        testing::TemporaryFolder appHome;
        testing::TemporaryFolder peerHome;
        const std::string display = ":" + std::to_string(freeDisplay());
        bench::PeerRun server({"/usr/bin/Xvfb", display, "-screen", "0", "1440x900x24", "-nolisten", "tcp"}, {}, false);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::string path = "PATH=/usr/local/bin:/usr/bin:/bin";
        const std::string built = QUORVEL_BINARY_DIR;
        std::vector<std::string> appArguments{built + "/Quorvel.app/Contents/MacOS/Quorvel",
                                              "-qv.onboarding", "done"};
        if (const char* screen = std::getenv("QUORVEL_RSS_SCREEN"))
            appArguments.insert(appArguments.end(), {"-qv.screen", screen});
        bench::PeerRun app(appArguments,
                           {"HOME=" + appHome.path(), "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + appHome.path(), path},
                           false);
        // The peer keeps its settings in memory and has no accessibility bus to look for.
        bench::PeerRun peer({peerPath},
                            {"HOME=" + peerHome.path(), "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + peerHome.path(),
                             "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1", path},
                            false);
        std::this_thread::sleep_for(std::chrono::seconds(runFor));
        const double appMB = megabytes(app.use());
        const double peerMB = megabytes(peer.use());
        state.counters["appRssMB"] = appMB;
        state.counters["peerRssMB"] = peerMB;
        state.counters["appToPeer"] = peerMB > 0 ? appMB / peerMB : 0;
        state.counters["targetAppToPeer"] = 0.5;
        state.counters["seconds"] = runFor;
        if (appMB == 0 || peerMB == 0)
            state.SkipWithError(appMB == 0 ? "the app did not stay running" : "GNOME System Monitor did not stay running");
    }
}
BENCHMARK(AppMemoryNextToGnomeSystemMonitor)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace quorvel
