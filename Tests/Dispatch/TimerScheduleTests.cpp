/*
 * Checks the timer bookkeeping with plain integer times, without a clock or a thread. set() arms
 * an id with a deadline and, if wanted, an interval and a leeway; takeDue() hands out what is due
 * at the given time and moves repeating entries on; nextWake() tells how long a caller may sleep.
 */
#include "Platform/Dispatch/TimerSchedule.hpp"

#include <gtest/gtest.h>

using quorvel::TimerSchedule;

TEST(TimerSchedule, DueEntriesComeOutEarliestFirstAndOneShotsLeave)
{
    TimerSchedule schedule;
    schedule.set(1, 300);
    schedule.set(2, 100);
    schedule.set(3, 200);
    EXPECT_EQ(schedule.takeDue(99), std::vector<std::uint64_t>{});
    // Deadlines 100 and 200 have passed, and the ids come by deadline, not by arming order. A
    // deadline equal to the given time counts as due, as the call with 300 shows.
    EXPECT_EQ(schedule.takeDue(250), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(schedule.earliestDeadline(), 300);
    EXPECT_EQ(schedule.takeDue(300), std::vector<std::uint64_t>{1});
    EXPECT_TRUE(schedule.empty());
}

TEST(TimerSchedule, EqualDeadlinesKeepArmingOrder)
{
    TimerSchedule schedule;
    // The ids are not in numeric order, so sorting ties by id would fail.
    for (std::uint64_t id : {7, 3, 5})
        schedule.set(id, 100);
    EXPECT_EQ(schedule.takeDue(100), (std::vector<std::uint64_t>{7, 3, 5}));
}

TEST(TimerSchedule, RepeatingEntryStaysOnItsGridAndSkipsMissedBeats)
{
    TimerSchedule schedule;
    schedule.set(1, 1000, 1000);
    EXPECT_EQ(schedule.takeDue(1000), std::vector<std::uint64_t>{1});
    EXPECT_EQ(schedule.earliestDeadline(), 2000);
    // Woken late (a slow pass): fires once, then waits for the next beat of the original grid.
    EXPECT_EQ(schedule.takeDue(4500), std::vector<std::uint64_t>{1});
    // The beats at 2000, 3000 and 4000 give a single firing, and the next is 5000 rather than 4500
    // + 1000 = 5500.
    EXPECT_EQ(schedule.earliestDeadline(), 5000);
}

TEST(TimerSchedule, ReArmingReplacesAndRemoveDisarms)
{
    TimerSchedule schedule;
    schedule.set(1, 1000, 1000);
    schedule.set(1, 5000, 2000);
    EXPECT_EQ(schedule.takeDue(4999), std::vector<std::uint64_t>{});
    EXPECT_EQ(schedule.takeDue(5000), std::vector<std::uint64_t>{1});
    EXPECT_EQ(schedule.earliestDeadline(), 7000);
    EXPECT_TRUE(schedule.remove(1));
    EXPECT_FALSE(schedule.remove(1));
    EXPECT_EQ(schedule.nextWake(), std::nullopt);
}

TEST(TimerSchedule, WakeIsPushedLaterOnlyWithinEveryPickedLeeway)
{
    struct Case {
        const char* name;
        std::vector<std::array<std::int64_t, 2>> deadlineAndLeeway;
        std::int64_t wake;
    };
    // In the fourth case 100 may slip to 150, but once 110 joins the limit is 115, so 120 stays
    // out and the wake is 110. In the last case the limit stays 150, so 140 still joins.
    const Case cases[] = {
        {"no leeway wakes at the earliest", {{100, 0}, {110, 0}}, 100},
        {"a neighbour inside the leeway joins", {{100, 20}, {110, 0}}, 110},
        {"a neighbour outside the leeway waits", {{100, 5}, {110, 0}}, 100},
        {"the tightest leeway of the group holds", {{100, 50}, {110, 5}, {120, 50}}, 110},
        {"a chain within the first leeway", {{100, 50}, {110, 50}, {140, 0}}, 140},
    };
    for (const auto& testCase : cases) {
        TimerSchedule schedule;
        std::uint64_t id = 1;
        for (auto [deadline, leeway] : testCase.deadlineAndLeeway)
            schedule.set(id++, deadline, 0, leeway);
        EXPECT_EQ(schedule.nextWake(), testCase.wake) << testCase.name;
    }
}
