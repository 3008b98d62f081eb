#include "QuorvelApp/Screens/History/HistoryChartGeometry.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using historyChart::Tick;
using historyChart::TickStyle;

// 2026-03-02 00:00:00 UTC, a Monday.
constexpr double monday = 1'772'409'600;

HistoryView view(double from, double to, double scaleTop = 100, HistoryMetric metric = HistoryMetric::cpu)
{
    HistoryView made;
    made.from = from;
    made.to = to;
    made.scaleTop = scaleTop;
    made.metric = metric;
    return made;
}

TEST(HistoryChartGeometry, ValuesAndDatesClampIntoThePlot)
{
    const HistoryChartGeometry g(600, 300, view(1000, 2000));
    EXPECT_DOUBLE_EQ(g.plotHeight(), 278);
    struct Case {
        const char* why;
        double value;
        double y;
    };
    for (const Case& c : std::vector<Case>{{"zero on the bottom", 0, 278},
                                           {"the scale top 30 under the top edge", 100, 30},
                                           {"twice the top still on the top line", 200, 30},
                                           {"negative on the bottom", -5, 278},
                                           {"half way", 50, 154}}) {
        SCOPED_TRACE(c.why);
        EXPECT_DOUBLE_EQ(g.y(c.value), c.y);
    }
    EXPECT_DOUBLE_EQ(g.x(1000), 0);
    EXPECT_DOUBLE_EQ(g.x(2000), 600);
    // A marker for a value above the top floats 16 higher, never nearer than 12 to an edge.
    EXPECT_EQ(g.pin(1000, 200), (HistoryChartGeometry::Point{12, 14}));
    EXPECT_EQ(g.pin(2000, 0), (HistoryChartGeometry::Point{588, 262}));
    EXPECT_EQ(HistoryChartGeometry(600, 300, view(1000, 2000, 10)).pin(1500, 1000).y, 14);
    // On a chart too short for the room above the curve, a marker still keeps 12 from the top edge.
    EXPECT_EQ(HistoryChartGeometry(600, 40, view(1000, 2000)).pin(1500, 0).y, 12);
    // Time labels stay between 16 and W − 40.
    EXPECT_DOUBLE_EQ(g.tick(1000).x, 16);
    EXPECT_DOUBLE_EQ(g.tick(2000).x, 560);
    EXPECT_DOUBLE_EQ(g.tick(1500).y, 291);
    // Less than a second counts as one second; a scale top of 0 draws everything at the bottom.
    EXPECT_DOUBLE_EQ(HistoryChartGeometry(600, 300, view(1000, 1000)).x(1001), 600);
    EXPECT_DOUBLE_EQ(HistoryChartGeometry(600, 300, view(1000, 2000, 0)).y(5), 278);
}

TEST(HistoryChartGeometry, TheStretchBeforeInstallationIsShadedOnlyForWhatTheLogHolds)
{
    HistoryView early = view(0, 1000);
    early.hasImportedDays = true;
    early.installedAt = 100; // x = 100 on a 1000-wide chart
    const HistoryChartGeometry g(1000, 300, early);
    auto near = g.installed(early);
    ASSERT_TRUE(near);
    EXPECT_DOUBLE_EQ(near->shadeWidth, 100);
    EXPECT_FALSE(near->captionShown);
    EXPECT_EQ(near->label, (HistoryChartGeometry::Point{162, 56}));

    HistoryView late = early;
    late.installedAt = 400;
    auto far = g.installed(late);
    ASSERT_TRUE(far);
    EXPECT_TRUE(far->captionShown);
    EXPECT_EQ(far->label, (HistoryChartGeometry::Point{338, 56}));

    late.metric = HistoryMetric::energy;
    EXPECT_TRUE(g.installed(late));
    for (HistoryMetric metric : {HistoryMetric::memory, HistoryMetric::heat}) {
        late.metric = metric;
        EXPECT_FALSE(g.installed(late));
    }
    late.metric = HistoryMetric::cpu;
    late.hasImportedDays = false;
    EXPECT_FALSE(g.installed(late));
}

TEST(HistoryChartTicks, ThirtyHoursGetEverySixthHourClearOfNow)
{
    const FixedOffsetCalendar utc(0);
    const double from = monday + 3 * 3600 + 20 * 60; // 03:20
    const double to = from + 30 * 3600;                  // 09:20 the next day
    std::vector<Tick> want;
    for (double hour : {6.0, 12.0, 18.0, 24.0, 30.0})
        want.push_back({monday + hour * 3600, TickStyle::hour});
    EXPECT_EQ(historyChart::ticks(from, to, utc), want);
    // The same hours on the local clock in a zone two hours ahead of UTC.
    const FixedOffsetCalendar ahead(7200);
    const auto shifted = historyChart::ticks(from, to, ahead);
    ASSERT_FALSE(shifted.empty());
    EXPECT_EQ(ahead.hourOfDay(shifted.front().date), 6);
}

TEST(HistoryChartTicks, DaysWeeksAndMonthsByTheSpan)
{
    const FixedOffsetCalendar utc(0);
    const double from = monday + 10 * 3600;
    // Exactly 8 days: still a weekday at each midnight.
    auto eight = historyChart::ticks(from, from + 8 * 86400, utc);
    ASSERT_EQ(eight.size(), 7u); // the eighth midnight is within span/14 of now
    EXPECT_EQ(eight.front(), (Tick{monday + 86400, TickStyle::weekday}));
    EXPECT_EQ(eight.back().date, monday + 7 * 86400);
    // Just over 8 days: day and month every 7 days.
    auto nine = historyChart::ticks(from, from + 8 * 86400 + 1, utc);
    // (the next, 7 days on, falls within span/14 of now)
    EXPECT_EQ(nine, (std::vector<Tick>{{monday + 86400, TickStyle::dayMonth}}));
    auto month = historyChart::ticks(from, from + 30 * 86400, utc);
    ASSERT_EQ(month.size(), 4u);
    EXPECT_EQ(month[1].date - month[0].date, 7 * 86400);
    // A year: every 61 days.
    auto year = historyChart::ticks(from, from + 365 * 86400, utc);
    ASSERT_EQ(year.size(), 6u);
    EXPECT_EQ(year[1].date - year[0].date, 61 * 86400);
    EXPECT_LT(year.back().date, from + 365 * 86400 - 365 * 86400 / 14.0);
}

TEST(HistoryChartGeometry, MiddleLabels)
{
    EXPECT_EQ(historyChart::middleLabel(HistoryMetric::cpu, 100), "50%");
    EXPECT_EQ(historyChart::middleLabel(HistoryMetric::memory, 16.0 * (1ull << 30)), "8 GB");
    EXPECT_EQ(historyChart::middleLabel(HistoryMetric::heat, 110), "55\u00B0");
    EXPECT_EQ(historyChart::middleLabel(HistoryMetric::energy, 3.2), std::nullopt);
}

} // namespace
} // namespace quorvel
