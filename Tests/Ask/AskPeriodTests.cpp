/*
 * Checks how the words of a question become a stretch of time, and how moments are written as
 * clock times and day names. Each case fixes the moment of asking, because that decides which day
 * is today and where an unfinished period is cut off. Moments are read in the Berlin calendar,
 * including a day on which the clocks change.
 */
#include "AskTestSupport.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

double dec16(int hour, int minute = 0)
{
    return local(2026, 12, 16, hour, minute);
}

} // namespace

TEST(AskPeriod, NamedPartsAndClockTimes)
{
    struct Case {
        const char* question;
        double now;
        // No value when the question names no usable time, or when the period has not begun by
        // now.
        std::optional<AskEngine::Period> period;
    };
    using P = AskEngine::Period;
    // A clock time spans 45 minutes to either side: 15:00 gives 14:15 to 15:45, cut to 15:10 when
    // that is the moment of asking. "Last night" starts at 20:00 and ends at 06:00, or at the
    // moment of asking if that is earlier.
    const Case cases[] = {
        {"what happened yesterday", dec16(10), P{local(2026, 12, 15), dec16(0), "yesterday"}},
        {"last night", dec16(3), P{local(2026, 12, 15, 20), dec16(3), "last night"}},
        {"last night", dec16(9), P{local(2026, 12, 15, 20), dec16(6), "last night"}},
        {"this evening", dec16(10), std::nullopt},
        {"today", dec16(0), std::nullopt},
        {"yesterday morning", dec16(15, 10), P{local(2026, 12, 15), dec16(0), "yesterday"}},
        {"yesterday, or this morning", dec16(15, 10), P{dec16(5), dec16(12), "this morning"}},
        {"this afternoon", dec16(15, 10), P{dec16(12), dec16(15, 10), "this afternoon"}},
        {"at 3pm", dec16(20), P{dec16(14, 15), dec16(15, 45), "today around 15:00"}},
        {"at 3pm", dec16(15, 10), P{dec16(14, 15), dec16(15, 10), "today around 15:00"}},
        {"yesterday at 12 am", dec16(20),
         P{local(2026, 12, 14, 23, 15), local(2026, 12, 15, 0, 45), "yesterday around 00:00"}},
        {"tonight at 9", dec16(20), P{dec16(8, 15), dec16(9, 45), "this evening around 09:00"}},
        {"at 25", dec16(20), std::nullopt},
        {"at 9:75", dec16(20), P{dec16(9, 30), dec16(11), "today around 10:15"}},
        {"at 1:40", dec16(20), P{dec16(0, 55), dec16(2, 25), "today around 01:40"}},
        {"about 5 minutes ago", dec16(20), P{dec16(4, 15), dec16(5, 45), "today around 05:00"}},
        {"around 9:30 am", dec16(20), P{dec16(8, 45), dec16(10, 15), "today around 09:30"}},
        {"下午3点", dec16(20), P{dec16(14, 15), dec16(15, 45), "today around 15:00"}},
        {"午後3時に", dec16(20), P{dec16(14, 15), dec16(15, 45), "today around 15:00"}},
        {"3：30", dec16(20), P{dec16(2, 45), dec16(4, 15), "today around 03:30"}},
        {"3:30", dec16(20), P{dec16(2, 45), dec16(4, 15), "today around 03:30"}},
        {"3:30pm", dec16(20), P{dec16(2, 45), dec16(4, 15), "today around 03:30"}},
        {"what happened earlier?", dec16(15, 10), P{dec16(0), dec16(15, 10), "today"}},
        {"why is it slow", dec16(15, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(AskEngine::period(c.question, c.now, berlin()), c.period);
    }
}

TEST(AskPeriod, HoursAreFixedStepsFromMidnightOnDaylightSavingDays)
{
    // On 29 March 2026 Berlin's clocks jump from 02:00 to 03:00: five hours after midnight is 06:00.
    const double afternoon = local(2026, 3, 29, 15);
    // Morning is midnight plus 5 to 12 steps of 3600 seconds. With one hour skipped, that reads
    // 06:00 to 13:00.
    auto morning = AskEngine::period("this morning", afternoon, berlin());
    ASSERT_TRUE(morning);
    EXPECT_EQ(morning->from, local(2026, 3, 29, 6));
    EXPECT_EQ(morning->to, local(2026, 3, 29, 13));

    // Nine such steps are 32400 seconds, after which the clock on this day shows 10:00.
    auto nine = AskEngine::period("at 9", afternoon, berlin());
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->words, "today around 10:00");

    // The short day counts as 86400 seconds, so "yesterday" runs into the first hour of the next day.
    auto yesterday = AskEngine::period("yesterday", local(2026, 3, 30, 12), berlin());
    ASSERT_TRUE(yesterday);
    EXPECT_EQ(yesterday->from, local(2026, 3, 29));
    EXPECT_EQ(yesterday->to, local(2026, 3, 30, 1));
}

TEST(AskPeriod, ClockAndDayWords)
{
    EXPECT_EQ(AskEngine::clock(dec16(21, 7), berlin()), "21:07");
    EXPECT_EQ(AskEngine::clock(dec16(0), berlin()), "00:00");
    // Seconds are cut off, not rounded: 59.9 seconds past 09:05 is still 09:05.
    EXPECT_EQ(AskEngine::clock(dec16(9, 5) + 59.9, berlin()), "09:05");

    EXPECT_EQ(AskEngine::day(dec16(9), dec16(15, 10), berlin()), "today");
    // Only 65 minutes apart, but midnight lies between them: the calendar day decides, not the
    // distance.
    EXPECT_EQ(AskEngine::day(local(2026, 12, 15, 23), local(2026, 12, 16, 0, 5), berlin()), "yesterday");
    EXPECT_EQ(AskEngine::day(local(2026, 12, 13, 12), dec16(15, 10), berlin()), "Sun");
    EXPECT_EQ(AskEngine::day(local(2026, 12, 11, 12), dec16(15, 10), berlin()), "Fri");
    // A day after now gets its weekday name as well, so the 11th and the 18th both read Fri.
    EXPECT_EQ(AskEngine::day(local(2026, 12, 18, 12), dec16(15, 10), berlin()), "Fri");
}
