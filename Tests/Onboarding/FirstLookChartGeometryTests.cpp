// The first-look chart's scale, mapping, midnights and marker clamps.

#include "QuorvelApp/Onboarding/FirstLookChartGeometry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quorvel {
namespace {

// Spaces the points 1800 seconds apart, starting at from. The end is set on its own and does not
// follow from the number of points.
FirstLook lookWith(std::vector<double> percents, double from = 0, double until = 86400 * 3)
{
    FirstLook look;
    look.from = from;
    look.until = until;
    double date = from;
    for (double percent : percents) {
        look.points.push_back({date, percent});
        date += 1800;
    }
    return look;
}

TEST(FirstLookChartGeometry, ScaleTable)
{
    struct Case {
        std::vector<double> points;
        double top;
    };
    // With points, the tops match 1.25 times the highest value with a floor of 10: 8 gives 10, 20
    // gives 25, and a lone 0 gives 10. No points at all gives 12.5.
    const std::vector<Case> cases = {{{}, 12.5}, {{4, 8, 2}, 10}, {{5, 20, 1}, 25}, {{0}, 10}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FirstLookChartGeometry(lookWith(c.points), 600, 140).scaleTop(), c.top);

    const FirstLookChartGeometry low(lookWith({4, 8}), 600, 140);
    // A height of 140 leaves 122 for the plot, and the top 14 of that stay free, so values spread
    // over 108. On a scale of 10, the value 4 lands at 122 - 43.2 = 78.8.
    EXPECT_DOUBLE_EQ(low.plotHeight(), 122);
    EXPECT_DOUBLE_EQ(low.y(0), 122) << "0 lies on the baseline";
    EXPECT_DOUBLE_EQ(low.y(4), 122 - 108 * 0.4) << "4 % of a 10 scale sits at 40 % of the usable height";
    const FirstLookChartGeometry high(lookWith({20}), 600, 140);
    EXPECT_DOUBLE_EQ(high.y(20), 122 - 108 * 0.8);
    EXPECT_DOUBLE_EQ(high.y(500), 14) << "values above the scale stop 14 below the top";
}

TEST(FirstLookChartGeometry, EqualEndsDoNotDivideByZero)
{
    const FirstLookChartGeometry geometry(lookWith({3}, 1000, 1000), 600, 140);
    // A span of 0 is replaced by 1 second, so one second past the start already reaches the full
    // width of 600.
    EXPECT_DOUBLE_EQ(geometry.span(), 1);
    EXPECT_DOUBLE_EQ(geometry.x(1001), 600);
}

TEST(FirstLookChartGeometry, MarkersStayWholeInsideTheChart)
{
    const FirstLook look = lookWith({20}, 0, 1000);
    const FirstLookChartGeometry geometry(look, 600, 140);
    // The date 1000 maps to x = 600 and is pulled in to 591, 9 from the edge. The marker sits 4
    // above its point: 35.6 - 4 = 31.6.
    EXPECT_EQ(geometry.markerCentre(1000, 20), QPointF(591, 122 - 108 * 0.8 - 4));
    EXPECT_EQ(geometry.markerCentre(0, 25), QPointF(9, 10)) << "near the top: 14 − 4 = 10";
    EXPECT_EQ(geometry.markerCentre(-50, 500), QPointF(9, 10));
    EXPECT_EQ(geometry.dayLabelCentre(1000), QPointF(588, 133)) << "never past W − 12";
    EXPECT_EQ(geometry.nowLabelCentre(), QPointF(588, 133));
}

TEST(FirstLookChartGeometry, MidnightsInAFixedZone)
{
    const FixedOffsetCalendar utc;
    // Monday 2024-03-04 21:00 UTC to Thursday 2024-03-07 02:00 UTC.
    const double monday2100 = 1709586000;
    // Two days after Monday 21:00 is Wednesday 21:00, and five more hours reach Thursday 02:00.
    const double thursday0200 = monday2100 + 2 * 86400 + 5 * 3600;
    const std::vector<double> starts = FirstLookChartGeometry::dayStarts(monday2100, thursday0200, utc);
    ASSERT_EQ(starts.size(), 2u) << "Tuesday and Wednesday; Thursday is 2 hours before the end";
    EXPECT_DOUBLE_EQ(starts[0], 1709596800); // Tuesday 00:00
    EXPECT_DOUBLE_EQ(starts[1], 1709683200); // Wednesday 00:00
}

TEST(FirstLookChartGeometry, MidnightsAcrossADaylightSavingChange)
{
    const char* before = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = before ? before : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2024-03-30 12:00 to 2024-04-02 12:00 in Berlin; the clocks went forward on the night to 31 March.
    const double from = 1711796400;     // 30 March 12:00 +01:00
    const double until = 1712052000;    // 2 April 12:00 +02:00
    const std::vector<double> starts = FirstLookChartGeometry::dayStarts(from, until, LocalCalendar::shared());
    // The zone is restored before the first assertion, since a failing ASSERT returns at once and
    // would leave later tests running on Berlin time.
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_DOUBLE_EQ(starts[0], 1711839600); // 31 March 00:00 +01:00
    EXPECT_DOUBLE_EQ(starts[1], 1711922400); // 1 April 00:00 +02:00: 23 hours later
    // This midnight is 12 hours before the end and is kept, whereas one only 2 hours before the
    // end is dropped in the test above. Stepping by a fixed 86400 seconds would miss it by an
    // hour.
    EXPECT_DOUBLE_EQ(starts[2], 1712008800); // 2 April 00:00 +02:00
}

} // namespace
} // namespace quorvel
