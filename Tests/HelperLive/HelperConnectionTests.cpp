// What the helper does with connections that take a slot and say nothing, and with fans a dead helper left
// under manual control.

#include "HelperLive/LiveHelper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace quorvel;
using quorvel::testing::LiveHelper;
using quorvel::testing::live;

namespace {

// The app probe run in the background, its output collected in a file of the helper's folder.
struct Background {
    // The probe runs from construction on and nothing here waits for it; only its standard output
    // goes to the file, so its error output still appears with the test's own.
    Background(const LiveHelper& helper, std::vector<std::string> arguments, const std::string& name)
        : file(helper.folder.path(name))
    {
        std::vector<std::string> command = {helper.appPath(), "--socket", helper.socket};
        command.insert(command.end(), arguments.begin(), arguments.end());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // These pointers lead into the strings of `command`, which must stay unchanged until
        // posix_spawn has returned.
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Ends a probe that nobody waited for, for instance after a failed assertion, so that no child
    // outlives the test.
    ~Background()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Everything it said, once it has ended.
    std::string output()
    {
        // Waits without a limit, so a call blocks for as long as the probe stalls. A second call
        // skips the wait and reads the same file again.
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        pid = -1;
        return quorvel::testing::readText(file);
    }
    std::string file;
    // Above 0 only while there is a child still to be reaped; a number already waited for may
    // belong to another process and must not be signalled.
    pid_t pid = -1;
};

} // namespace

// The stalls last 2.5 seconds against a frame timeout of 1, so the helper's limit runs out well
// before the probes would leave by themselves.
TEST(HelperConnections, SilentAndHalfSentConnectionsAreClosedWhileTheAppIsServed)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper({"--frame-timeout", "1"});
    Background silent(helper, {"--stall", "first", "2.5"}, "silent.txt");
    Background half(helper, {"--stall", "half", "2.5"}, "half.txt");
    // Comes before the output() calls, which block until the stalled probes have ended.
    EXPECT_NE(helper.app({}).find("hello: running"), std::string::npos) << helper.log();
    EXPECT_EQ(silent.output(), "stall: closed\n") << helper.log();
    EXPECT_EQ(half.output(), "stall: closed\n") << helper.log();
}

TEST(HelperConnections, FourOpenConnectionsOfTheUserAtTheMachineDoNotKeepTheAppOut)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    // The timeout of 10 seconds outlasts the 3-second stalls, so a connection closed during this
    // test was closed to make room and not for its silence.
    LiveHelper helper({"--frame-timeout", "10"});
    std::vector<std::unique_ptr<Background>> open;
    for (int i = 0; i < 4; ++i)
        open.push_back(std::make_unique<Background>(helper, std::vector<std::string>{"--stall", "first", "3"},
                                                    "stall" + std::to_string(i) + ".txt"));
    std::this_thread::sleep_for(std::chrono::seconds(1)); // all four connected and counted
    // Root is at the machine: the connection idle longest is closed for the app.
    EXPECT_NE(helper.app({}).find("hello: running"), std::string::npos) << helper.log();
    int closed = 0;
    for (auto& stalled : open)
        closed += stalled->output() == "stall: closed\n";
    EXPECT_EQ(closed, 1) << helper.log();
}

TEST(HelperConnections, ALoopOfRawConnectionsOfTheAppsUserDoesNotKeepTheAppOut)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    // The threads use these locals by reference, so they have to be joined before the test
    // returns.
    std::atomic<bool> stop{false};
    std::atomic<long> attempts{0};
    std::vector<std::thread> loops;
    for (int i = 0; i < 16; ++i)
        loops.emplace_back([&] {
            while (!stop) {
                int fd = quorvel::testing::connectTo(helper.socket);
                char byte;
                if (fd >= 0) {
                    ::read(fd, &byte, 1); // until the helper refuses it
                    close(fd);
                }
                // Failed connects count as well.
                ++attempts;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int served = 0;
    for (int i = 0; i < 5; ++i)
        served += helper.app({}).find("hello: running") != std::string::npos;
    // Must come before the joins, as the loops end only on this flag, and a thread still joinable
    // when the vector is destroyed would terminate the program.
    stop = true;
    for (std::thread& loop : loops)
        loop.join();
    EXPECT_EQ(served, 5) << attempts << " raw connections\n" << helper.log();
    // The refusals are counted, not written one by one.
    std::string log = helper.log();
    long lines = std::count(log.begin(), log.end(), '\n');
    EXPECT_LT(lines, 10) << attempts << " raw connections\n" << log;
    // Gives the limit on log lines its meaning: at least 101 attempts may leave at most 9 lines.
    EXPECT_GT(attempts, 100);
}

TEST(HelperConnections, FansLeftHeldByAKilledHelperGoBackWithoutWaitingForAClient)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    enum class Then { restartOnTheSocket, bootRecovery };
    for (Then then : {Then::restartOnTheSocket, Then::bootRecovery}) {
        quorvel::testing::TemporaryFolder machine;
        const std::string chip = "sys/class/hwmon/hwmon0/";
        // The first pair fixes the element type, which lets the others be plain braces.
        for (auto [file, value] : {std::pair{"name", "testfan"}, {"fan1_input", "2000"}, {"fan1_min", "1000"},
                                   {"fan1_max", "5000"}, {"pwm1", "100"}, {"pwm1_enable", "2"}})
            machine.write(chip + file, std::string(value) + "\n");
        const std::string mode = machine.path(chip + "pwm1_enable");
        // Reads the file anew at each call and compares only the beginning, because the value is
        // followed by a newline.
        auto modeIs = [&](const char* wanted) { return quorvel::testing::readText(mode).starts_with(wanted); };
        // Takes the place of the default simulated SMC. The recovery run below gets the same
        // arguments, so it finds the same fans and the same saved state.
        const std::vector<std::string> fans = {"--hwmon-root", machine.path(), "--fan-state",
                                               machine.path("fan-modes.json")};
        LiveHelper helper({}, LiveHelper::Start::held, fans);
        helper.start();
        ASSERT_NE(helper.app({"--hold", "0.5"}).find("hold: held"), std::string::npos) << helper.log();
        ASSERT_TRUE(modeIs("1")) << quorvel::testing::readText(mode);
        // SIGKILL can't be caught, so the helper has no chance to give the fans back on its way
        // out.
        kill(helper.pid, SIGKILL);
        waitpid(helper.pid, nullptr, 0);
        // Keeps the destructor from signalling a reaped process; only the restart sets it again.
        helper.pid = -1;
        ASSERT_TRUE(modeIs("1")); // nobody gave them back yet

        if (then == Then::restartOnTheSocket) {
            helper.start(); // as systemd restarts it at once; no client connects
        } else {
            // Recovery runs as a separate process without the socket and has to end by itself
            // within 10 seconds.
            std::vector<std::string> arguments = {"--recover-fans"};
            arguments.insert(arguments.end(), fans.begin(), fans.end());
            ChildProcess::Options options;
            options.path = helper.contents + "/MacOS/QuorvelHelper";
            options.arguments = arguments;
            options.timeoutSeconds = 10;
            EXPECT_EQ(ChildProcess::run(options).exitCode, 0);
        }
        bool back = false;
        // Up to 200 rounds of 10 ms, about 2 seconds: start() returns right after the fork, before
        // the new helper has touched the fans.
        for (int i = 0; i < 200 && !back; ++i) {
            back = modeIs("2");
            if (!back)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(back) << (then == Then::bootRecovery ? "boot recovery" : "restart") << ": "
                          << quorvel::testing::readText(mode) << helper.log();
    }
}
