#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Clock/ZonedCalendar.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(ZonedCalendar, DaysAndOffsetsAcrossADaylightSavingChange)
{
    auto berlin = ZonedCalendar::named("Europe/Berlin");
    ASSERT_TRUE(berlin);
    // 29 March 2026: midnight is 23:00 UTC the day before, and the clocks jump at 01:00 UTC.
    const double midnight = 1774738800; // 2026-03-28 23:00 UTC
    EXPECT_EQ(berlin->startOfDay(midnight + 12 * 3600), midnight);
    EXPECT_EQ(berlin->secondsFromUTC(midnight), 3600);
    EXPECT_EQ(berlin->secondsFromUTC(midnight + 12 * 3600), 7200);
    // The day is 23 hours long, so the next midnight is 23 hours on.
    EXPECT_EQ(berlin->addingDays(midnight, 1), midnight + 23 * 3600);
    EXPECT_EQ(berlin->addingDays(midnight + 23 * 3600, -1), midnight);

    EXPECT_FALSE(ZonedCalendar::named("Nowhere/Atlantis"));
    EXPECT_EQ(FixedOffsetCalendar(-18000).secondsFromUTC(0), -18000);
}
