/*
 * Checks the conversion of clock ticks to nanoseconds and the uptime reading. The table test
 * passes its own timebases, so its results don't depend on the machine. The later tests use the
 * machine's timebase and its monotonic clock.
 */
#include "QuorvelCore/Clock/MachTime.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <time.h>

using namespace quorvel;

TEST(MachTime, ConvertsTicksWithAnyTimebase)
{
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        MachTime::Timebase timebase;
        std::uint64_t ticks;
        std::uint64_t nanoseconds;
    };
    // One tick at 125/3 is 41.67 ns and gives 41. The largest tick count at 125/3 goes past 64
    // bits, and the result must then stay at the maximum instead of wrapping.
    const Case cases[] = {
        {{1, 1}, 123'456'789, 123'456'789},
        {{125, 3}, 24, 1000},
        {{125, 3}, 1, 41}, // rounded down
        {{125, 3}, max, max},
        {{125, 3}, max / 125 * 3, max / 125 * 3 / 3 * 125}, // just fits
        {{7, 0}, 5000, 5000},                               // zero denominator: ticks are nanoseconds
        {{0, 1}, 5000, 0},
        {{1, 1}, max, max},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MachTime::nanoseconds(c.ticks, c.timebase), c.nanoseconds)
            << c.timebase.numerator << "/" << c.timebase.denominator << " of " << c.ticks;
}

TEST(MachTime, LinuxTimebaseIsOneToOne)
{
    EXPECT_EQ(MachTime::timebase(), (MachTime::Timebase{1, 1}));
    EXPECT_EQ(MachTime::nanoseconds(42), 42u);
    EXPECT_EQ(MachTime::corrected({0, 0}), (MachTime::Timebase{1, 1}));
}

TEST(MachTime, UptimeIsTheMonotonicClock)
{
    // Clock readings on both sides bracket the uptime, so the check needs no tolerance.
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    std::uint64_t uptime = MachTime::uptimeNanoseconds();
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    auto ns = [](timespec t) { return std::uint64_t(t.tv_sec) * 1'000'000'000u + std::uint64_t(t.tv_nsec); };
    EXPECT_LE(ns(before), uptime);
    EXPECT_LE(uptime, ns(after));
}
