#include "Platform/Process/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace quorvel {
namespace {

TEST(ChildProcess, DrainsOutputLargerThanThePipeWhileTheChildRuns)
{
    // About 1.3 MB: far beyond the 64 KiB pipe buffer, so a reader that waits for the exit would hang.
    ChildProcess::Result result = ChildProcess::run({"/usr/bin/seq", {"1", "200000"}, 5.0});
    ASSERT_TRUE(result.succeeded());
    EXPECT_GT(result.output.size(), 1'000'000u);
    EXPECT_EQ(result.output.substr(result.output.size() - 7), "200000\n");
}

TEST(ChildProcess, ReportsExitStatusLaunchFailureAndTheKillTimer)
{
    ChildProcess::Result failed = ChildProcess::run({"/bin/false", {}, 5.0});
    EXPECT_TRUE(failed.started);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.succeeded());

    EXPECT_FALSE(ChildProcess::run({"/nonexistent/tool", {}, 5.0}).started);

    ChildProcess::Result stopped = ChildProcess::run({"/bin/sleep", {"30"}, 0.2});
    EXPECT_TRUE(stopped.timedOut);
    EXPECT_EQ(stopped.exitCode, -1);
    EXPECT_FALSE(stopped.succeeded());
}

TEST(ChildProcess, CutsOutputAtTheLimitButLetsTheChildFinish)
{
    ChildProcess::Options options{"/usr/bin/seq", {"1", "100000"}, 5.0};
    options.outputLimit = 100;
    ChildProcess::Result result = ChildProcess::run(options);
    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.output.size(), 100u);
}

TEST(ChildRunner, RunsOneChildAtATime)
{
    ChildRunner runner;
    std::atomic<int> finished{0};
    ASSERT_TRUE(runner.start({"/bin/sleep", {"0.3"}, 5.0}, [&](const ChildProcess::Result& r) {
        EXPECT_TRUE(r.succeeded());
        ++finished;
    }));
    EXPECT_TRUE(runner.isRunning());
    EXPECT_FALSE(runner.start({"/bin/true", {}, 5.0}, [&](const ChildProcess::Result&) { ++finished; }));
    runner.wait();
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(runner.start({"/bin/true", {}, 5.0}, [&](const ChildProcess::Result&) { ++finished; }));
    runner.wait();
    EXPECT_EQ(finished, 2);
}

} // namespace
} // namespace quorvel
