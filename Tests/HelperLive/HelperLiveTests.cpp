// The helper as systemd starts it: systemd-socket-activate hands it a listening socket in a private folder,
// with a simulated SMC, and copies of the probe stand where the app and the companion tool are installed.

#include "CSysInfo/CSysInfo.h"
#include "HelperLive/LiveHelper.hpp"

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

using namespace quorvel;
namespace fs = std::filesystem;

using quorvel::testing::LiveHelper;
using quorvel::testing::live;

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
    // The helper counts as idle from its start until its first request is answered, and checking the first
    // caller takes longer than half a second on a loaded machine (or under the sanitizers): the window is
    // longer than that check.
    const std::vector<std::string> idleAfterTwoSeconds = {"--idle-tick", "0.2", "--idle-after", "2"};
    LiveHelper idle(idleAfterTwoSeconds);
    EXPECT_NE(idle.app({}).find("hello: running"), std::string::npos) << idle.log();
    EXPECT_EQ(idle.exitStatus(10), 0);

    LiveHelper holding(idleAfterTwoSeconds);
    EXPECT_NE(holding.app({"--hold", "0.5"}).find("hold: held"), std::string::npos) << holding.log();
    EXPECT_FALSE(holding.exitStatus(4)); // the lease (10 s) keeps it running past the idle window
}
