/*
 * Starts btop on a pseudo-terminal, reads its CPU time from /proc before and after a timed wait,
 * and divides the difference by the number of refreshes that fit in the wait. A helper thread
 * empties the terminal meanwhile. The child is started and stopped through ChildRegistry, so an
 * interrupted run also ends it. Both CPU readings have to come before the stop, because the /proc
 * entry disappears once the child is reaped.
 */
#include "BtopProbe.hpp"

#include "ChildRegistry.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace quorvel::bench {
namespace {

constexpr const char* btopPath = "/usr/bin/btop";
// Has to agree with update_ms = 2000 in the settings written below, since passes are derived from
// it and not counted.
constexpr double refreshSeconds = 2.0;

std::optional<double> cpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name may itself contain spaces or parentheses, so the search runs from the end to find
    // the one that closes it.
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Fields 14 and 15 are the 12th and 13th after the name.
    const char* cursor = text.c_str() + close + 2;
    // The cursor starts at the state, field 3, so index i stands for field i + 3: index 11 is
    // utime and index 12 is stime. Earlier fields are stepped over unparsed.
    unsigned long long values[13] = {};
    for (int i = 0; i < 13; ++i) {
        while (*cursor == ' ')
            ++cursor;
        if (i >= 11)
            values[i] = strtoull(cursor, nullptr, 10);
        while (*cursor != ' ' && *cursor != '\0')
            ++cursor;
    }
    // Clock ticks to seconds: at 100 ticks per second, 230 + 20 ticks give 2.5 s.
    return double(values[11] + values[12]) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

std::optional<BtopCost> measureBtop(int seconds)
{
    if (access(btopPath, X_OK) != 0)
        return std::nullopt;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return std::nullopt;
    // Keeps the master end out of btop, which would otherwise inherit it across exec.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    char slave[128];
    if (ptsname_r(master, slave, sizeof slave) != 0)
        return std::nullopt;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 200;
    ioctl(master, TIOCSWINSZ, &size);

    // A private home with an explicit 2-second refresh, so the user's own settings do not count.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-btop-XXXXXX").string();
    std::filesystem::path home = mkdtemp(pattern.data());
    std::filesystem::create_directories(home / ".config/btop");
    std::ofstream(home / ".config/btop/btop.conf") << "update_ms = 2000\n";

    std::string homeVariable = "HOME=" + home.string();
    std::string xdgVariable = "XDG_CONFIG_HOME=" + (home / ".config").string();
    // This is the child's whole environment; nothing is inherited from the benchmark's own.
    char* environment[] = {homeVariable.data(), xdgVariable.data(), const_cast<char*>("TERM=xterm-256color"),
                           const_cast<char*>("LANG=C.UTF-8"), nullptr};
    char program[] = "/usr/bin/btop";
    char utf[] = "--utf-force";
    char* arguments[] = {program, utf, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened without O_NOCTTY. The file actions run after the new session is made, which is what
    // lets this open take the terminal as the controlling one.
    posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    // A new session, so the terminal opened above becomes btop's controlling terminal.
    pid_t child = ChildRegistry::spawn(program, arguments, environment, &actions, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0) {
        close(master);
        std::filesystem::remove_all(home);
        return std::nullopt;
    }

    // btop blocks once the terminal's buffer is full, so its output is drained while it runs.
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        char buffer[65536];
        while (!stop.load()) {
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got < 0 && errno != EINTR)
                break;
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(5)); // start-up is not part of a pass
    auto startCpu = cpuSeconds(child);
    auto startWall = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    auto endCpu = cpuSeconds(child);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startWall).count();

    // Stopping comes before the join, because the drain thread may be blocked in read, where it
    // can't see the flag.
    ChildRegistry::stop({child}, SIGTERM, std::chrono::milliseconds(500));
    stop.store(true);
    drain.join(); // the read ends with EIO once btop's side of the terminal is gone
    close(master);
    std::filesystem::remove_all(home);

    if (!startCpu || !endCpu)
        return std::nullopt;
    BtopCost cost;
    cost.seconds = wall;
    // With 60 s of wall time there are 30 passes; 1.5 s of CPU time then gives 1500 / 30 = 50 ms
    // per pass.
    cost.passes = wall / refreshSeconds;
    cost.cpuMillisecondsPerPass = (*endCpu - *startCpu) * 1000.0 / cost.passes;
    return cost;
}

} // namespace quorvel::bench
