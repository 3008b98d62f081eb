// Stopping a real process tree on this machine: read from /proc, signalled through pidfds.

#include "Platform/Process/ProcessSignals.hpp"
#include "QuorvelCore/Dev/DevServers.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Readers/PortsReader.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quorvel {
namespace {

// Scans the process table anew on each call, so the result is the state at that moment, and empty
// once the pid has left the table. The start time in it tells this process from a later one with
// the same pid.
std::optional<DevServers::ProcessLink> linkOf(std::int32_t pid)
{
    for (const DevServers::ProcessLink& link : DevServers::scanProcesses())
        if (link.pid == pid)
            return link;
    return std::nullopt;
}

// Polls, because a shell that was just spawned may not have forked yet: 200 tries with 10 ms
// between them, so at least two seconds before giving up. With several children, the first one in
// the scan is returned.
std::optional<std::int32_t> childOf(std::int32_t parent)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (const DevServers::ProcessLink& link : DevServers::scanProcesses())
            if (link.ppid == parent)
                return link.pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Gone, or ended and waiting for its new parent to collect it.
bool hasEnded(std::int32_t pid)
{
    // Signals take effect asynchronously, so the end is polled for: 500 tries of 10 ms, at least
    // five seconds.
    for (int attempt = 0; attempt < 500; ++attempt) {
        auto stat = sysfile::read("/proc/" + std::to_string(pid) + "/stat");
        if (!stat)
            return true;
        // The program name stands in parentheses and may itself hold a ')', so the last one is
        // taken. The state letter follows after one space: in "42 (sh) Z 1" the parenthesis is at
        // index 6 and the Z, for a zombie, at 8.
        auto close = stat->rfind(')');
        if (close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Owns a shell with one background child. The destructor kills and collects the shell alone, so a
// test that leaves the child running has to end it itself.
class ShellTree {
public:
    ShellTree()
    {
        // The "wait" keeps the shell alive as the parent of the sleep; without it the shell would
        // exit at once and the tree would fall apart.
        const char* argv[] = {"/bin/sh", "-c", "sleep 60 & wait", nullptr};
        // posix_spawn returns an error number instead of setting errno. The pid is put back to 0
        // on failure, which the tests check before they go on.
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
    }
    ~ShellTree()
    {
        // Once collected, the pid may belong to another process, so it must not be signalled
        // again.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    bool reap()
    {
        int status = 0;
        // Blocks until the shell ends. The result is true only for an end by SIGTERM, but reaped_
        // is set for any end, so that the destructor does not wait twice.
        reaped_ = waitpid(pid_, &status, 0) == pid_;
        return reaped_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    }

private:
    pid_t pid_ = 0;
    bool reaped_ = false;
};

// Passes this test's own pid along with the real signaller, which gets the start time as well as
// the pid.
DevServers::StopActions exactSignals()
{
    return {static_cast<std::int32_t>(getpid()), [](const ProcessKey& key, int signal) {
                return ProcessSignals::send(key.pid, key.start, signal);
            }};
}

TEST(DevServersLive, StopsAServerAndTheProcessItStarted)
{
    ShellTree tree;
    ASSERT_GT(tree.pid(), 0);
    // Waiting for the child first makes sure that the table scanned for the stop contains it.
    auto child = childOf(tree.pid());
    ASSERT_TRUE(child);
    auto server = linkOf(tree.pid());
    ASSERT_TRUE(server);

    DevServer found;
    found.pid = server->pid;
    found.start = server->start;
    EXPECT_TRUE(DevServers::stop(found, DevServers::scanProcesses(), exactSignals()));
    // The shell is a child of this test and stays a zombie until collected here. The sleep is not,
    // so its end can only be watched through /proc.
    EXPECT_TRUE(tree.reap());
    EXPECT_TRUE(hasEnded(*child));
}

TEST(DevServersLive, LeavesAProcessAloneWhoseStartTimeIsNotTheOneFound)
{
    ShellTree tree;
    ASSERT_GT(tree.pid(), 0);
    auto child = childOf(tree.pid());
    ASSERT_TRUE(child);
    auto server = linkOf(tree.pid());
    ASSERT_TRUE(server);

    DevServer found;
    found.pid = server->pid;
    // The right pid with a start time one tick off stands for a pid that was reused since the
    // server was found.
    found.start = server->start + 1;
    EXPECT_FALSE(DevServers::stop(found, DevServers::scanProcesses(), exactSignals()));
    EXPECT_TRUE(ProcessSignals::isRunning(server->pid, server->start));
    auto sleeper = linkOf(*child);
    ASSERT_TRUE(sleeper);
    EXPECT_TRUE(ProcessSignals::isRunning(sleeper->pid, sleeper->start));
    // The destructor kills only the shell; the sleep would otherwise run on for the rest of its
    // minute.
    kill(*child, SIGKILL);
}

// A real web server started from a project folder of a home, with a process of its own below it: found from
// the machine's listening ports as that project, then stopped together with its child.
TEST(DevServersLive, FindsAndStopsAPythonServerStartedInAGitProject)
{
    const char* python = "/usr/bin/python3";
    if (::access(python, X_OK) != 0)
        GTEST_SKIP() << "no " << python;
    testing::TemporaryFolder folder;
    const std::string home = folder.path("home");
    const std::string project = home + "/shop";
    // The .git folder marks "shop" as the project, while the server runs one level deeper in
    // "public". The expected name therefore shows that the lookup walked up.
    std::filesystem::create_directories(project + "/.git");
    std::filesystem::create_directories(project + "/public");

    // The shell starts the child, then becomes the server: the child's parent is the server itself.
    const std::string script = "cd " + project + "/public && sleep 60 & cd " + project +
                               "/public && exec " + python + " -m http.server 0 --bind 127.0.0.1";
    // Port 0 in the script lets the system choose a free port, so the number has to be read back
    // from the ports reader.
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    ProcessSample sample;
    sample.pid = pid;
    sample.name = "python3";
    std::vector<ListeningPort> ports;
    // The server needs time to start and bind, so the reader is asked again until it reports a
    // port.
    for (int attempt = 0; attempt < 500 && ports.empty(); ++attempt) {
        ports = PortsReader().read({sample});
        if (ports.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ports.size(), 1u);
    // An exec keeps both pid and start time, so this link holds for the shell and for the server
    // it became.
    auto link = linkOf(pid);
    ASSERT_TRUE(link);
    sample.startTime = link->start;
    // Read only after the port is open: by then the exec is over and the link names the server's
    // executable, not the shell's.
    sample.path = sysfile::readLink("/proc/" + std::to_string(pid) + "/exe");
    auto child = childOf(pid);
    ASSERT_TRUE(child);

    Snapshot snapshot;
    AppGroup terminal;
    terminal.name = "Console";
    terminal.processes = {sample};
    snapshot.apps = {terminal};
    snapshot.ports = ports;
    // Called without a git root function, so the real lookup on disk is used.
    auto servers = DevServers::find(snapshot, home);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].project, "shop");
    EXPECT_EQ(servers[0].projectPath, project);
    EXPECT_EQ(servers[0].ports, std::vector<int>{ports[0].port});

    EXPECT_TRUE(DevServers::stop(servers[0], DevServers::scanProcesses(), exactSignals()));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Only the end matters here: killed by the signal and exiting by itself both pass.
    EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
    EXPECT_TRUE(hasEnded(*child));
}

// An impostor the other way round: a process of another user that looks like a server in our home. The
// signaller refuses what this user may not signal, so nothing is sent and the stop reports failure. Checked
// as nobody, since root may signal every process.
TEST(DevServersLive, NeverSignalsAProcessThisUserMayNotSignal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process of another user";
    ShellTree tree; // root's
    ASSERT_GT(tree.pid(), 0);
    auto child = childOf(tree.pid());
    ASSERT_TRUE(child);
    auto server = linkOf(tree.pid());
    ASSERT_TRUE(server);

    // Giving up root cannot be undone within a process, so a forked copy does it and reports
    // through its exit code. The parent stays root for the checks and the clean-up.
    pid_t checker = ::fork();
    ASSERT_GE(checker, 0);
    if (checker == 0) {
        // The order matters: after setuid the process may no longer change its groups.
        bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        DevServer found;
        found.pid = server->pid;
        found.start = server->start;
        // The copy leaves through _exit, which skips the destructor of its copied ShellTree and
        // the test framework's own reporting. Code 0 requires both the drop and the refusal, so a
        // failed drop cannot pass as success.
        bool stopped = DevServers::stop(found, DevServers::scanProcesses(), exactSignals());
        ::_exit(dropped && !stopped ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(checker, &status, 0), checker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ProcessSignals::isRunning(server->pid, server->start));
    auto sleeper = linkOf(*child);
    ASSERT_TRUE(sleeper);
    EXPECT_TRUE(ProcessSignals::isRunning(sleeper->pid, sleeper->start));
    kill(*child, SIGKILL);
}

} // namespace
} // namespace quorvel
