// Start-up of the real app on the offscreen platform with a fresh home folder: from exec to the first window
// shown, and to the first update published. The app reports both moments on standard error when
// QUORVEL_STARTUP_TRACE is set; the clock here runs from just before the spawn.

#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the app anew for each iteration, with its standard error on a pipe, and notes when two
// trace lines arrive. launchOnce returns both moments in seconds since the spawn, and a field
// stays at -1 if its line never came, which the benchmarks turn into a skip. Each benchmark
// reports one moment as manual time, so waiting for the other line and ending the app don't count.
struct Moments {
    double window = -1;
    double update = -1;
};

Moments launchOnce()
{
    quorvel::testing::TemporaryFolder home;
    const std::string app = std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/MacOS/Quorvel";
    // The child gets these four variables and inherits none, so the caller's environment can't
    // change the result.
    std::vector<std::string> environment = {"HOME=" + home.path(), "QT_QPA_PLATFORM=offscreen",
                                            "QUORVEL_STARTUP_TRACE=1", "XDG_RUNTIME_DIR=" + home.path()};
    // Holds pointers into the strings above, so that vector must not change before the spawn. The
    // list has to end with a null pointer, as does argv.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {app, "-qv.onboarding", "done"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or read would never report the end of the stream
    // after the app exits.
    close(pipeFds[1]);
    Moments moments;
    if (spawned != 0) {
        close(pipeFds[0]);
        return moments;
    }
    std::string buffer;
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Waits for both lines, for about 30 seconds at most. The 200 ms poll lets the limit be
    // checked even while the app is silent.
    while ((moments.window < 0 || moments.update < 0) && elapsed() < 30) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 200) <= 0)
            continue;
        char chunk[512];
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        // Text is gathered across reads because a line may arrive in two pieces, which a search of
        // the single chunk would miss.
        buffer.append(chunk, static_cast<std::size_t>(got));
        if (moments.window < 0 && buffer.find("Quorvel: window shown") != std::string::npos)
            moments.window = elapsed();
        if (moments.update < 0 && buffer.find("Quorvel: first update published") != std::string::npos)
            moments.update = elapsed();
    }
    kill(pid, SIGTERM);
    int status = 0;
    // Reaps the app before returning, so it has ended by the time its home folder is destroyed.
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
    return moments;
}

void StartupToFirstWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const Moments moments = launchOnce();
        if (moments.window < 0) {
            state.SkipWithError("the app showed no window");
            break;
        }
        state.SetIterationTime(moments.window);
    }
}
BENCHMARK(StartupToFirstWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void StartupToFirstPublishedUpdate(benchmark::State& state)
{
    for (auto _ : state) {
        const Moments moments = launchOnce();
        if (moments.update < 0) {
            state.SkipWithError("no update was published");
            break;
        }
        state.SetIterationTime(moments.update);
    }
}
BENCHMARK(StartupToFirstPublishedUpdate)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
