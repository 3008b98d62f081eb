/*
 * Checks the functions that turn temperatures and speed shares into points in the fan curve
 * editor, and drags back into curves. Most tests share one plot, `wide`, and those that drag build
 * the pointer position with `at`. Vertical positions grow downwards: share 0 lies at y 170 and
 * share 1 at y 22. Dragging and stepping return a new curve, so the standard curve can serve as
 * the starting point for several checks in a row.
 */
#include "QuorvelApp/Screens/Heat/FanCurveGeometry.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// An editor 746 wide: the plot is 700 × 148 from (38, 22), so 1 °C is 10 points and 30 °C sits at x 38.
const fanCurve::Plot wide = fanCurve::plot(746, 190);

// The inverse of what a drag computes: 60 °C at share 0.37 gives x 338 and y 170 − 54.76 = 115.24.
// Nothing is limited here, so a test can also place the pointer outside the plot.
fanCurve::Point at(double celsius, double share)
{
    return {38 + (celsius - 30) * 10, wide.maxY() - share * wide.height};
}

TEST(FanCurveGeometry, PlotLeavesRoomForLabelsAndNeverVanishes)
{
    EXPECT_EQ(wide.x, 38);
    EXPECT_EQ(wide.y, 22);
    EXPECT_EQ(wide.width, 700);
    EXPECT_EQ(wide.height, 148);
    // The margins take 46 across and 42 down, more than the 20 available. The size stops at 10
    // instead of going negative.
    const fanCurve::Plot tiny = fanCurve::plot(20, 20);
    EXPECT_EQ(tiny.width, 10);
    EXPECT_EQ(tiny.height, 10);
}

TEST(FanCurveGeometry, SpeedLabelsInThousands)
{
    auto texts = [](fanCurve::SpeedRange range) {
        std::vector<std::string> found;
        for (const fanCurve::Label& label : fanCurve::speedLabels(wide, range))
            found.push_back(label.text);
        return found;
    };
    // The middle label is the midpoint: (1200 + 6500) / 2 = 3850 prints as 3.9k. Whole thousands
    // drop the decimal.
    EXPECT_EQ(texts({1200, 6500}), (std::vector<std::string>{"1.2k", "3.9k", "6.5k"}));
    EXPECT_EQ(texts({2000, 6000}), (std::vector<std::string>{"2k", "4k", "6k"}));
    const std::vector<fanCurve::Label> degrees = fanCurve::temperatureLabels(wide);
    ASSERT_EQ(degrees.size(), 4u);
    EXPECT_EQ(degrees.front().text, "40\u00B0");
    EXPECT_EQ(degrees.back().text, "100\u00B0");
    // 100 °C lies 70 degrees past the left edge, at 38 + 700 = 738. The label is centred 12 below
    // the plot's bottom at 170.
    EXPECT_EQ(degrees.back().centre, (fanCurve::Point{738, 182}));
}

TEST(FanCurveGeometry, DraggedSharesSnapToTwentieths)
{
    // 0.37 is 7.4 twentieths and goes down to 7. 0.375 is exactly 7.5 and goes up to 8.
    EXPECT_DOUBLE_EQ(fanCurve::dragShare(wide, at(60, 0.37)), 0.35);
    EXPECT_DOUBLE_EQ(fanCurve::dragShare(wide, at(60, 0.375)), 0.4);
    // y 0 is above the plot and would mean a share of about 1.15, which is limited to 1.
    const FanCurve above = fanCurve::dragged(FanCurve::standard(), 2, wide, {at(80, 0).x, 0});
    EXPECT_EQ(above.points()[2], (FanCurve::Point{80, 1}));
}

TEST(FanCurveGeometry, DragsStayBetweenNeighboursAndBelow95)
{
    const FanCurve standard = FanCurve::standard(); // 50/0, 65/0.15, 78/0.55, 90/1
    // Left past the first point: 3 °C above it.
    EXPECT_EQ(fanCurve::dragged(standard, 1, wide, at(35, 0.15)).points()[1], (FanCurve::Point{53, 0.15}));
    // The last point right of 95 °C stops there, and a drag outside the plot still lands inside it.
    EXPECT_EQ(fanCurve::dragged(standard, 3, wide, at(120, 1)).points()[3], (FanCurve::Point{95, 1}));
    // Up past a later point lifts it; down past an earlier point lowers it.
    const FanCurve lifted = fanCurve::dragged(standard, 1, wide, at(65, 0.7));
    EXPECT_EQ(lifted.points()[2].share, 0.7);
    const FanCurve lowered = fanCurve::dragged(standard, 2, wide, at(78, 0.05));
    EXPECT_DOUBLE_EQ(lowered.points()[1].share, 0.05);
}

// One step is 0.05, so 0.15 becomes 0.2. The last point is already at 1 and the first at 0, so
// stepping further returns an equal curve. So does index 7, which is past the four points.
TEST(FanCurveGeometry, StepsStopAtTheEndsOfTheRange)
{
    const FanCurve standard = FanCurve::standard();
    EXPECT_EQ(fanCurve::stepped(standard, 3, true), standard);
    EXPECT_EQ(fanCurve::stepped(standard, 0, false), standard);
    EXPECT_DOUBLE_EQ(fanCurve::stepped(standard, 1, true).points()[1].share, 0.2);
    EXPECT_EQ(fanCurve::stepped(standard, 7, true), standard);
}

// Both ends of the axis, 30 and 100, count as inside. The label is kept 30 from either edge: at
// 99.6 °C the point sits at x 734, but its label is centred at 708.
TEST(FanCurveGeometry, NowMarkerOnlyWithinTheAxisAndItsLabelInside)
{
    const FanCurve standard = FanCurve::standard();
    EXPECT_FALSE(fanCurve::nowMarker(wide, standard, std::nullopt));
    EXPECT_FALSE(fanCurve::nowMarker(wide, standard, 29.9));
    EXPECT_FALSE(fanCurve::nowMarker(wide, standard, 100.1));
    const auto left = fanCurve::nowMarker(wide, standard, 30);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->point.x, wide.x);
    EXPECT_EQ(left->labelCentre.x, wide.x + 30);
    EXPECT_EQ(left->label, "Now \u00B7 30\u00B0");
    const auto right = fanCurve::nowMarker(wide, standard, 99.6);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->labelCentre.x, wide.maxX() - 30);
    EXPECT_EQ(right->label, "Now \u00B7 100\u00B0");
    // At the top of the curve the label stays 8 below the editor's top.
    EXPECT_EQ(right->labelCentre.y, 8);
}

TEST(FanCurveGeometry, LineRunsFlatBeyondTheEndPoints)
{
    const std::vector<fanCurve::Point> line = fanCurve::line(wide, FanCurve::standard());
    // The curve's four points plus one at each edge of the plot, which repeat the first and last
    // share at 30 and 100 °C.
    ASSERT_EQ(line.size(), 6u);
    EXPECT_EQ(line.front(), (fanCurve::Point{38, 170}));
    EXPECT_EQ(line.back(), (fanCurve::Point{738, 22}));
}

TEST(FanCurveGeometry, BubbleAndSpokenValue)
{
    const fanCurve::SpeedRange range{1200, 6000};
    // 0.25 of the way from 1200 to 6000 is 1200 + 1200 = 2400.
    EXPECT_EQ(fanCurve::bubble({65, 0.25}, range), "65\u00B0 \u00B7 2,400 rpm");
    EXPECT_EQ(fanCurve::handleValue({65, 0.25}, range), "65 degrees, 2,400 rpm");
    EXPECT_EQ(fanCurve::handleName(0), "Point 1");
}

} // namespace
} // namespace quorvel
