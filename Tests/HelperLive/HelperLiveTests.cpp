// The helper as systemd starts it: systemd-socket-activate hands it a listening socket in a private folder,
// with a simulated SMC, and copies of the probe stand where the app and the companion tool are installed.

#include "CSysInfo/CSysInfo.h"
#include "Platform/Process/ChildProcess.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

const std::string activator = "/usr/bin/systemd-socket-activate";

// A bundle with the helper and the two probes, a socket folder and the helper's log, in a private folder.
struct LiveHelper {
    LiveHelper(std::vector<std::string> extra = {})
    {
        chmod(folder.path().c_str(), 0755); // other users may reach in, as the uid test needs
        contents = folder.path("X.app/Contents");
        fs::create_directories(contents + "/MacOS");
        fs::create_directories(contents + "/Helpers");
        fs::create_directories(folder.path("run"));
        copy(QUORVEL_BINARY_DIR "/Quorvel.app/Contents/MacOS/QuorvelHelper", contents + "/MacOS/QuorvelHelper");
        copy(QUORVEL_BINARY_DIR "/bin/quorvel-helper-probe", contents + "/MacOS/Quorvel");
        copy(QUORVEL_BINARY_DIR "/bin/quorvel-helper-probe-tool", contents + "/Helpers/quorvel");
        socket = folder.path("run/helper.sock");
        std::vector<std::string> arguments = {activator, "-l", socket, contents + "/MacOS/QuorvelHelper",
                                              "--smc-fixture", QUORVEL_FIXTURES_DIR "/SMC/smc-two-fans-unlock.json"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        pid = spawn(arguments, folder.path("helper.log"));
        for (int i = 0; i < 200 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~LiveHelper()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    static void copy(const std::string& from, const std::string& to)
    {
        fs::copy_file(from, to);
        chmod(to.c_str(), 0755);
    }
    static pid_t spawn(const std::vector<std::string>& arguments, const std::string& log)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t child = -1;
        posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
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
    std::string app(std::vector<std::string> arguments) const { return probe(contents + "/MacOS/Quorvel", arguments); }
    std::string tool(std::vector<std::string> arguments) const
    {
        return probe(contents + "/Helpers/quorvel", arguments);
    }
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
    pid_t pid = -1;
};

bool live()
{
    return geteuid() == 0 && access(activator.c_str(), X_OK) == 0;
}

} // namespace

TEST(HelperLive, TheAppGetsHelloAndStatisticsWhoseStartTimesMatchTheSamplers)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    pid_t child = LiveHelper::spawn({"/bin/sleep", "30"}, "/dev/null");
    csi_proc record{};
    ASSERT_EQ(csi_read_process(child, &record), 1);
    std::string output = helper.app({"--stats-pid", std::to_string(child)});
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_NE(output.find("hello: running 1.1\n"), std::string::npos) << output << helper.log();
    EXPECT_NE(output.find("stats: pid " + std::to_string(child) + " start " + std::to_string(record.start_usec)),
              std::string::npos)
        << output;
}

TEST(HelperLive, OnlyTheAppHoldsTheToolReleasesAndOthersAreRefused)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    std::string held = helper.app({"--hold", "0.5", "--status"});
    EXPECT_NE(held.find("hold: held\n"), std::string::npos) << held << helper.log();
    EXPECT_NE(held.find("\"leaseActive\":true"), std::string::npos) << held;

    std::string tool = helper.tool({"--hold", "0.5", "--release"});
    EXPECT_NE(tool.find("hello: running 1.1"), std::string::npos) << tool;
    EXPECT_NE(tool.find("hold: Only the Quorvel app may change the fans.\n"), std::string::npos) << tool;
    EXPECT_NE(tool.find("release: released\n"), std::string::npos) << tool;

    // The app's own program, copied to another place, is not the installed app.
    fs::create_directories(helper.folder.path("elsewhere"));
    LiveHelper::copy(helper.contents + "/MacOS/Quorvel", helper.folder.path("elsewhere/Quorvel"));
    std::string stranger = helper.probe(helper.folder.path("elsewhere/Quorvel"), {"--hold", "0.5"});
    EXPECT_NE(stranger.find("hello: no answer"), std::string::npos) << stranger;
    EXPECT_NE(stranger.find("hold: The helper didn't answer, so the fans stay with macOS."), std::string::npos);
    EXPECT_NE(helper.log().find("is not the installed app or tool"), std::string::npos) << helper.log();
}

TEST(HelperLive, AUserOutsideTheGroupIsRefused)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    chmod(helper.socket.c_str(), 0666); // let the peer check, not the socket's mode, decide
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        std::string program = helper.contents + "/MacOS/Quorvel";
        execl(program.c_str(), program.c_str(), "--socket", helper.socket.c_str(), nullptr);
        _exit(4);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_NE(output.find("hello: no answer"), std::string::npos) << output;
    EXPECT_NE(helper.log().find("uid 65534 is neither the active user nor in the group"), std::string::npos)
        << helper.log();
}

TEST(HelperLive, SigtermWhileHoldingReleasesAndExitsZero)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    ASSERT_NE(helper.app({"--hold", "0.5"}).find("hold: held"), std::string::npos) << helper.log();
    kill(helper.pid, SIGTERM);
    EXPECT_EQ(helper.exitStatus(10), 0);
    EXPECT_NE(helper.log().find("stopping; the fans are back with the system"), std::string::npos) << helper.log();
}

TEST(HelperLive, AnIdleHelperEndsByItselfButNeverWhileHolding)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper idle({"--idle-tick", "0.2", "--idle-after", "0.5"});
    EXPECT_NE(idle.app({}).find("hello: running"), std::string::npos) << idle.log();
    EXPECT_EQ(idle.exitStatus(10), 0);

    LiveHelper holding({"--idle-tick", "0.2", "--idle-after", "0.5"});
    EXPECT_NE(holding.app({"--hold", "0.5"}).find("hold: held"), std::string::npos);
    EXPECT_FALSE(holding.exitStatus(2)); // the lease (10 s) keeps it running
}
