/*
 * Pins the clock contract: the fake one moves only on demand, its uptime and wall time advance
 * together yet can be set apart, and the system one gives live readings.
 */
#include "QuorvelCore/Clock/Clock.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    FakeClock clock(10, 100);
    clock.advance(2.5);
    EXPECT_DOUBLE_EQ(clock.uptime(), 12.5);
    EXPECT_DOUBLE_EQ(clock.now(), 102.5);
    clock.setNow(50); // a stepped wall clock leaves uptime alone
    EXPECT_DOUBLE_EQ(clock.uptime(), 12.5);
}

TEST(Clock, SystemClocksAreLive)
{
    const auto& clock = SystemClock::shared();
    double before = clock.uptime();
    EXPECT_GT(before, 0);
    EXPECT_GE(clock.uptime(), before);
    // 1.6e9 seconds after 1970 falls in 2020, so a value counted from boot fails here.
    EXPECT_GT(clock.now(), 1.6e9);
    EXPECT_GE(clock.threadCPU(), 0);
}
