/*
 * Checks a time-series chart in two stages: first the pure functions that turn dates and values
 * into positions, labels and a marker, then the painted widget itself. The painting tests use the
 * same y function to work out which pixel row to sample, so the geometry tests are the ones to
 * look at first when both fail. Rendering goes into an image filled with white, and colours are
 * judged at single pixels.
 */
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChartGeometry.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace quorvel {
namespace {

TEST(ChartGeometry, DatesMapAcrossTheWindowWithoutDividingByZero)
{
    struct Case {
        const char* name;
        double date;
        double from;
        double to;
        double x;
    };
    // x is the share of the window that has passed, times the width: (1500 - 1000) / 1000 * 1000 =
    // 500. A window shorter than one second counts as one second, so 1003 in an empty window gives
    // 3 / 1 * 1000 = 3000. Only the left side is clamped; later dates run past the right edge.
    for (const Case& c : {Case{"the start", 1000, 1000, 2000, 0}, Case{"the middle", 1500, 1000, 2000, 500},
                          Case{"before the window: the left edge", 400, 1000, 2000, 0},
                          Case{"after the window: beyond the right edge", 2500, 1000, 2000, 1500},
                          Case{"from equal to to: a one-second window", 1000, 1000, 1000, 0},
                          Case{"from equal to to, a later point", 1003, 1000, 1000, 3000},
                          Case{"to before from", 1000, 1000, 900, 0}})
        EXPECT_DOUBLE_EQ(chartGeometry::x(c.date, c.from, c.to, 1000), c.x) << c.name;
}

TEST(SeriesChartGeometry, ValuesAreClampedToThePlot)
{
    // A 200-point chart: the plot is 182 high; the top value sits 8 points below its top edge.
    const double h = chartGeometry::plotHeight(200);
    ASSERT_EQ(h, 182);
    struct Case {
        const char* name;
        double value;
        double top;
        double y;
    };
    // The value is first held between 0 and the top, then scaled over 182 - 8 = 174 points and
    // measured up from the baseline: 50 of 100 gives 182 - 87 = 95. The tiny substitute top keeps
    // a top of 0 or less from dividing by zero or turning the chart over.
    for (const Case& c : {Case{"zero on the baseline", 0, 100, 182}, Case{"negative on the baseline", -20, 100, 182},
                          Case{"the top", 100, 100, 8}, Case{"above the top", 250, 100, 8},
                          Case{"halfway", 50, 100, 95}, Case{"a top of 0 counts as 0.0001", 0.0001, 0, 8},
                          Case{"a negative top too", 0.5, -3, 8}})
        EXPECT_DOUBLE_EQ(seriesChart::y(c.value, c.top, h), c.y) << c.name;
}

TEST(SeriesChartGeometry, EmptyTextNeedsALineInSomeSeries)
{
    const std::vector<SeriesPoint> none, one{{10, 1}}, two{{10, 1}, {20, 2}};
    // A line needs two points in the same series. Two series of one point each do not add up to
    // one, while a single drawable series is enough to hide the text.
    EXPECT_TRUE(seriesChart::showsEmptyText({}));
    EXPECT_TRUE(seriesChart::showsEmptyText({&none, &one}));
    EXPECT_TRUE(seriesChart::showsEmptyText({&one, &one}));
    EXPECT_FALSE(seriesChart::showsEmptyText({&one, &two}));
}

TEST(SeriesChartGeometry, TheMarkerSitsOnTheFirstSeriesNewestPointOnlyWhenTheChartEndsNow)
{
    // The points run from oldest to newest, so the marker takes the last one: date 2000 lies at x
    // = 1000, and value 100 at y = 8.
    const std::vector<SeriesPoint> empty, one{{1500, 50}}, two{{1000, 0}, {2000, 100}};
    EXPECT_EQ(seriesChart::marker(&two, true, 1000, 2000, 100, 1000, 182), (std::pair{1000.0, 8.0}));
    // A single point still gets its marker.
    EXPECT_EQ(seriesChart::marker(&one, true, 1000, 2000, 100, 1000, 182), (std::pair{500.0, 95.0}));
    // No marker comes back for an empty first series, a chart that does not end now, or a null
    // series pointer.
    EXPECT_EQ(seriesChart::marker(&empty, true, 1000, 2000, 100, 1000, 182), std::nullopt);
    EXPECT_EQ(seriesChart::marker(&two, false, 1000, 2000, 100, 1000, 182), std::nullopt);
    EXPECT_EQ(seriesChart::marker(nullptr, true, 1000, 2000, 100, 1000, 182), std::nullopt);
}

TEST(ChartGeometry, LongWindowsAreLabelledWithWeekdays)
{
    const double from = 1'800'000'000;
    // The limit is 36 hours and belongs to the clock-time side: 129600 seconds still gets times,
    // one second more gets weekdays.
    EXPECT_TRUE(chartGeometry::labelsWithClockTimes(from, from + 129600));
    EXPECT_FALSE(chartGeometry::labelsWithClockTimes(from, from + 129601));

    // The last argument says that the chart ends now, which replaces the right-hand time with
    // "Now"; the middle label is the time halfway, 43200 seconds in.
    const auto day = chartGeometry::axisLabels(from, from + 86400, true);
    EXPECT_EQ(day.left, clockTime::shortTime(from));
    EXPECT_EQ(day.middle, clockTime::shortTime(from + 43200));
    EXPECT_EQ(day.right, "Now");
    const auto week = chartGeometry::axisLabels(from, from + 604800, false);
    EXPECT_EQ(week.left, clockTime::weekday(from));
    EXPECT_EQ(week.right, clockTime::weekday(from + 604800));
    EXPECT_LE(week.left.size(), 4u);
}

// The painted chart: the newest point's marker in the label colour, the line in its series colour, nothing
// of a series left of the window's start.
TEST(SeriesChart, PaintsItsSeriesAndMarker)
{
    SeriesChart::Content content;
    content.from = 1000;
    content.to = 2000;
    content.top = 100;
    content.guides = {{50, "50%"}};
    content.emptyText = "The line fills in as Quorvel watches.";
    content.series = {{{{1000, 20}, {1500, 60}, {2000, 80}}, Theme::blue, true}};
    SeriesChart chart(content);
    chart.resize(400, 200);
    EXPECT_FALSE(chart.showsEmptyText());

    // On the white ground blue and red are equal, so a blue well above red can only come from the
    // line.
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    chart.render(&image);
    // The marker at (400, y(80)) is the label colour; a point on the line halfway up the first segment is blue.
    const int markerY = static_cast<int>(seriesChart::y(80, 100, 182));
    // Sampled 2 points inside the right edge, because the marker is centred on x = 400, just
    // outside the image.
    EXPECT_EQ(image.pixelColor(398, markerY), Theme::label.in(Appearance::light));
    // x = 100 is date 1250, halfway between the points at 20 and 60, so the line is at value 40
    // there.
    const QColor onLine = image.pixelColor(100, static_cast<int>(seriesChart::y(40, 100, 182)));
    EXPECT_GT(onLine.blue(), onLine.red() + 60) << onLine.name().toStdString();

    // With one point left there is no line to draw, so the new content must switch the widget to
    // its empty text.
    content.series.front().points.resize(1);
    chart.setContent(content);
    EXPECT_TRUE(chart.showsEmptyText());
}

// The chart keeps what it drew; a new content, size, pixel ratio or appearance must each draw it again.
TEST(SeriesChart, RepaintsFollowContentSizeRatioAndAppearance)
{
    // The top is left at its default here, while the rows below are computed with a top of 100, so
    // the test relies on that default.
    SeriesChart::Content content;
    content.from = 1000;
    content.to = 2000;
    content.series = {{{{1000, 90}, {2000, 90}}, Theme::blue, true}};
    SeriesChart chart(content);
    chart.resize(400, 200);
    auto render = [&](double ratio) {
        // The image has size times ratio pixels and is told its ratio, so the chart still paints
        // in points: at ratio 2, 400 points fill 800 pixels.
        QImage image((QSizeF(chart.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        chart.render(&image);
        return image;
    };
    const int lineY = static_cast<int>(seriesChart::y(90, 100, 182));
    const QImage first = render(1);
    EXPECT_GT(first.pixelColor(200, lineY).blue(), first.pixelColor(200, lineY).red() + 60);

    content.series.front().points = {{1000, 10}, {2000, 10}};
    chart.setContent(content);
    const QImage moved = render(1);
    EXPECT_LT(moved.pixelColor(200, lineY).blue(), moved.pixelColor(200, lineY).red() + 20)
        << "the old line is still drawn";

    // At a pixel ratio of 2 the line is where it is in points, drawn with twice the pixels, not scaled up.
    const QImage sharp = render(2);
    ASSERT_EQ(sharp.width(), 800);
    // The row is in pixels, not points: value 10 lies at 164.6 points, which is row 329 at ratio
    // 2.
    const int lowY = static_cast<int>(seriesChart::y(10, 100, 182) * 2);
    EXPECT_GT(sharp.pixelColor(400, lowY).blue(), sharp.pixelColor(400, lowY).red() + 60);

    chart.resize(200, 200);
    EXPECT_EQ(render(1).width(), 200);
    EXPECT_GT(render(1).pixelColor(100, static_cast<int>(seriesChart::y(10, 100, 182))).blue(), 150);

    setAppearance(&chart, Appearance::dark);
    // The line is flat, so x = 100 here and x = 200 in the earlier image show the same line, and
    // only the appearance can change its colour.
    const QColor darkLine = render(1).pixelColor(100, static_cast<int>(seriesChart::y(10, 100, 182)));
    EXPECT_NE(darkLine, moved.pixelColor(200, static_cast<int>(seriesChart::y(10, 100, 182))));
}

} // namespace
} // namespace quorvel
