#pragma once
// A live helper for integration tests: a bundle in a private folder with the helper and copies of the probe
// where the app and the companion tool are installed, a socket folder and the helper's log. By default
// systemd-socket-activate starts it at the first connection, with a simulated SMC. A `held` helper is
// started by the test itself on a listening socket the test keeps, as systemd does: it can be started late
// (after clients connected) and again after it died, on the same socket.

#include "Platform/Process/ChildProcess.hpp"

#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::testing {

inline const std::string activator = "/usr/bin/systemd-socket-activate";

inline bool live()
{
    return geteuid() == 0 && access(activator.c_str(), X_OK) == 0;
}

// A listening Unix socket at `path`; -1 on failure.
inline int listenAt(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A connection to `path`, inherited by programs this process execs (no close-on-exec); -1 on failure.
inline int connectTo(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct LiveHelper {
    enum class Start { byActivator, held };

    explicit LiveHelper(std::vector<std::string> extra = {}, Start start = Start::byActivator,
                        std::vector<std::string> fans = {"--smc-fixture",
                                                         std::string(QUORVEL_FIXTURES_DIR) +
                                                             "/SMC/smc-two-fans-unlock.json"})
    {
        chmod(folder.path().c_str(), 0755); // other users may reach in, as the uid test needs
        contents = folder.path("X.app/Contents");
        std::filesystem::create_directories(contents + "/MacOS");
        std::filesystem::create_directories(contents + "/Helpers");
        std::filesystem::create_directories(folder.path("run"));
        copy(std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/MacOS/QuorvelHelper",
             contents + "/MacOS/QuorvelHelper");
        copy(std::string(QUORVEL_BINARY_DIR) + "/bin/quorvel-helper-probe", contents + "/MacOS/Quorvel");
        copy(std::string(QUORVEL_BINARY_DIR) + "/bin/quorvel-helper-probe-tool",
             contents + "/Helpers/quorvel");
        socket = folder.path("run/helper.sock");
        helperArguments = {contents + "/MacOS/QuorvelHelper"};
        helperArguments.insert(helperArguments.end(), fans.begin(), fans.end());
        helperArguments.insert(helperArguments.end(), extra.begin(), extra.end());
        if (start == Start::held) {
            listening = listenAt(socket);
            return;
        }
        std::vector<std::string> arguments = {activator, "-l", socket};
        arguments.insert(arguments.end(), helperArguments.begin(), helperArguments.end());
        pid = spawn(arguments, folder.path("helper.log"));
        for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~LiveHelper()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (listening >= 0)
            close(listening);
    }
    LiveHelper(const LiveHelper&) = delete;
    LiveHelper& operator=(const LiveHelper&) = delete;

    // Starts a held helper on the kept socket, passed as systemd passes it (descriptor 3, LISTEN_FDS).
    void start()
    {
        std::vector<char*> argv;
        for (const std::string& argument : helperArguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::string log = folder.path("helper.log");
        pid = fork();
        if (pid == 0) {
            int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            dup2(err, 2);
            if (listening == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(listening, 3); // dup2 clears close-on-exec
            setenv("LISTEN_FDS", "1", 1);
            setenv("LISTEN_PID", std::to_string(getpid()).c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    static void copy(const std::string& from, const std::string& to)
    {
        std::filesystem::copy_file(from, to);
        chmod(to.c_str(), 0755);
    }
    static pid_t spawn(const std::vector<std::string>& arguments, const std::string& log,
                       char* const* environment = environ)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t child = -1;
        posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }
    std::string probe(const std::string& program, std::vector<std::string> arguments) const
    {
        ChildProcess::Options options;
        options.path = program;
        options.arguments = {"--socket", socket};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.timeoutSeconds = 20;
        return ChildProcess::run(options).output;
    }
    std::string app(std::vector<std::string> arguments) const { return probe(appPath(), arguments); }
    std::string tool(std::vector<std::string> arguments) const
    {
        return probe(contents + "/Helpers/quorvel", arguments);
    }
    std::string appPath() const { return contents + "/MacOS/Quorvel"; }
    std::string log() const { return folder.read("helper.log"); }
    // The helper's exit status, waiting at most `seconds`; absent while it still runs.
    std::optional<int> exitStatus(double seconds)
    {
        for (int i = 0; i < seconds * 50; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    quorvel::testing::TemporaryFolder folder;
    std::string contents;
    std::string socket;
    std::vector<std::string> helperArguments;
    int listening = -1;
    pid_t pid = -1;
};

} // namespace quorvel::testing
