/*
 * Starts a program as a child process, keeps its output from blocking it, and reads its CPU time
 * and resident memory from /proc on request. The constructor either gives the child a
 * pseudo-terminal, emptied by a thread, or discards its output. A failed start leaves `pid_` not
 * above zero, which `use` and the destructor both check first. The destructor ends the child
 * before it joins the thread and closes the terminal.
 */
#include "PeerRun.hpp"

#include "ChildRegistry.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::bench {

PeerRun::PeerRun(std::vector<std::string> arguments, std::vector<std::string> environment, bool terminal)
{
    // The pointers refer to the by-value parameters' own strings, so those must not change before
    // the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    short flags = 0;
    if (terminal) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        char slave[128];
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, slave, sizeof slave) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        winsize size{};
        size.ws_row = 50;
        size.ws_col = 200;
        ioctl(master_, TIOCSWINSZ, &size);
        // The child opens the terminal by name instead of inheriting a descriptor: a session
        // leader gains its controlling terminal through such an open.
        posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
        // A new session, so the terminal becomes the child's controlling terminal.
        flags = POSIX_SPAWN_SETSID;
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_ = ChildRegistry::spawn(argv[0], argv.data(), envp.data(), &actions, flags);
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0 && master_ >= 0) {
        // A terminal program blocks once the terminal's buffer is full.
        drain_ = std::thread([this] {
            char buffer[65536];
            while (!stop_.load()) {
                ssize_t got = read(master_, buffer, sizeof buffer);
                if (got < 0 && errno != EINTR)
                    break;
            }
        });
    }
}

PeerRun::~PeerRun()
{
    if (pid_ > 0)
        ChildRegistry::stop({pid_}, SIGTERM, std::chrono::seconds(2));
    stop_.store(true);
    if (drain_.joinable())
        drain_.join(); // the read ends with EIO once the child's side of the terminal is gone
    if (master_ >= 0)
        close(master_);
}

// CPU time is a running total, so the cost of a window is the difference between two calls.
std::optional<ChildUse> PeerRun::use() const
{
    if (pid_ <= 0)
        return std::nullopt;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name may itself hold spaces or parentheses, so the last `)` marks its end: in `42 (a) b)
    // S 1`, the fields resume at `S`.
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Fields 14 to 17 (utime, stime, cutime, cstime) are the 12th to 15th after the name.
    const char* cursor = text.c_str() + close + 2;
    unsigned long long ticks = 0;
    for (int i = 0; i < 15 && *cursor != '\0'; ++i) {
        while (*cursor == ' ')
            ++cursor;
        // Index 0 is field 3, the state, so indexes 11 to 14 are fields 14 to 17.
        if (i >= 11)
            ticks += std::strtoull(cursor, nullptr, 10);
        while (*cursor != ' ' && *cursor != '\0')
            ++cursor;
    }
    ChildUse use;
    // At 100 ticks per second, 250 ticks give 2.5 seconds.
    use.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // Without a VmRSS line, `rssKB` stays 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            use.rssKB = std::strtoull(line.c_str() + 6, nullptr, 10);
    return use;
}

} // namespace quorvel::bench
