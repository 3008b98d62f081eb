// The CPU chart card: its subject, its caption and the geometry of the minute bars; a new figure for the
// newest minute repaints that bar alone, and the chart then looks as if painted whole.

#include "QuorvelApp/Screens/Overview/CPUChartContent.hpp"
#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Screens/Overview/MinuteBarChart.hpp"
#include "QuorvelApp/Screens/Overview/MinuteBarLayout.hpp"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

constexpr double minute0 = 1'800'000'000 - 1'800'000'000 % 60;

struct MinuteSpec {
    double total;
    double share; // the subject "app:busy"; < 0 for none
};

// One pass per minute rebuilds the timeline's minutes.
Timeline timelineOf(const std::vector<MinuteSpec>& minutes)
{
    Timeline line;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        Snapshot pass;
        pass.at = minute0 + 60.0 * static_cast<double>(i);
        pass.system.cpu.total = minutes[i].total;
        if (minutes[i].share >= 0) {
            AppGroup group;
            group.id = "app:busy";
            group.cpuShare = minutes[i].share;
            pass.apps.push_back(group);
        }
        line.record(pass, [](double at) { return std::optional<double>(at - std::fmod(at, 60)); });
    }
    return line;
}

AppGroup group(std::string id, AppGroup::Kind kind, std::string name = "Busy App")
{
    AppGroup made;
    made.id = std::move(id);
    made.kind = kind;
    made.name = std::move(name);
    return made;
}

Verdict naming(const std::optional<std::string>& groupID, HealthState state = HealthState::needsLook)
{
    Verdict verdict;
    verdict.state = state;
    Finding finding;
    finding.groupID = groupID;
    verdict.primary = finding;
    return verdict;
}

TEST(CPUChartSubject, FallsBackFromTheFindingToTheBusiestGroup)
{
    const AppGroup system = group("macos", AppGroup::Kind::macOS, "Linux");
    const AppGroup busy = group("app:busy", AppGroup::Kind::app);
    const AppGroup other = group("app:other", AppGroup::Kind::app);
    EXPECT_EQ(cpuChart::subject(naming("app:other"), {system, busy, other})->id, "app:other");
    // The named app has just quit: the busiest group that is not the catch-all.
    EXPECT_EQ(cpuChart::subject(naming("app:gone"), {system, busy})->id, "app:busy");
    EXPECT_EQ(cpuChart::subject(Verdict::starting(), {system})->id, "macos");
    EXPECT_FALSE(cpuChart::subject(Verdict::starting(), {}).has_value());
}

TEST(CPUChartCaption, ClimbWatchingQuietOrPlain)
{
    const AppGroup busy = group("app:busy", AppGroup::Kind::app, "Busy App");
    const double started = minute0 - 3600;
    // The app climbed in the third bar of six and stayed high.
    const Timeline climbing = timelineOf({{10, 1}, {12, 2}, {40, 30}, {55, 45}, {60, 50}, {62, 52}});
    EXPECT_EQ(cpuChart::caption(climbing, busy, naming("app:busy"), started),
              "Busy App started climbing at " + clockTime::shortTime(minute0 + 120));
    // The same chart when the finding names another app: the plain sentence.
    EXPECT_EQ(cpuChart::caption(climbing, busy, naming("app:other"), started),
              "Share of your whole Mac, minute by minute");
    // A climb that began before the window gives no climb sentence.
    const Timeline always = timelineOf({{60, 50}, {60, 50}, {60, 50}});
    EXPECT_EQ(cpuChart::caption(always, busy, naming("app:busy"), started), "Share of your whole Mac, minute by minute");

    const Timeline twoBars = timelineOf({{5, -1}, {6, -1}});
    EXPECT_EQ(cpuChart::caption(twoBars, std::nullopt, Verdict::starting(), started),
              "Watching since " + clockTime::shortTime(started));
    const Timeline quiet = timelineOf({{40, -1}, {10, -1}, {12, -1}, {8, -1}});
    EXPECT_EQ(cpuChart::caption(quiet, std::nullopt, Verdict::starting(), started),
              "Quiet since " + clockTime::shortTime(minute0 + 60));
    // The same quiet machine while a finding is open.
    EXPECT_EQ(cpuChart::caption(quiet, busy, naming("app:busy"), started), "Share of your whole Mac, minute by minute");
}

Timeline::Minute bar(double start, double total, std::optional<double> share = std::nullopt)
{
    Timeline::Minute minute;
    minute.start = start;
    minute.total = total;
    if (share)
        minute.shares["app:busy"] = *share;
    return minute;
}

TEST(MinuteBarLayout, BarsStandRightAlignedOnTheBaseline)
{
    // 300 wide: slots of 10, bars 6 wide; 150 high: a 130 plot.
    const MinuteBarLayout two = MinuteBarLayout::make({bar(0, 50), bar(60, 0)}, std::nullopt, 300, 150, 999);
    ASSERT_EQ(two.bars.size(), 2u);
    EXPECT_DOUBLE_EQ(two.plotHeight, 130);
    EXPECT_EQ(two.bars[0].slot, 28);
    EXPECT_EQ(two.bars[1].slot, 29);
    EXPECT_EQ(two.bars[0].total, (MinuteBarLayout::Rect{282, 65, 6, 65}));
    // An idle minute still shows a 2-high stub.
    EXPECT_EQ(two.bars[1].total, (MinuteBarLayout::Rect{292, 128, 6, 2}));
    EXPECT_DOUBLE_EQ(two.reference, 60);

    std::vector<Timeline::Minute> many;
    for (int i = 0; i < 35; ++i)
        many.push_back(bar(60.0 * i, i == 34 ? 250 : 10));
    const MinuteBarLayout full = MinuteBarLayout::make(many, std::nullopt, 300, 150, 0);
    ASSERT_EQ(full.bars.size(), 30u);
    EXPECT_DOUBLE_EQ(full.bars.front().start, 300);
    EXPECT_EQ(full.bars.front().slot, 0);
    // Above 100 is drawn at full plot height.
    EXPECT_DOUBLE_EQ(full.bars.back().total.height, 130);
    EXPECT_DOUBLE_EQ(full.bars.back().total.y, 0);

    const MinuteBarLayout none = MinuteBarLayout::make({}, std::nullopt, 300, 150, 4242);
    EXPECT_TRUE(none.bars.empty());
    EXPECT_DOUBLE_EQ(none.reference, 4242);
    EXPECT_EQ(MinuteBarLayout::accessibilityValue({}), "No data yet");
    EXPECT_EQ(MinuteBarLayout::accessibilityValue({bar(0, 42.9)}), "Now 42 percent of the whole Mac");
}

TEST(MinuteBarLayout, SubjectBarNeedsOnePointAndNeverOutgrowsTheTotal)
{
    const std::optional<std::string> subject = "app:busy";
    const auto subjectOf = [&](Timeline::Minute minute) {
        return MinuteBarLayout::make({minute}, subject, 300, 150, 0).bars.front().subject;
    };
    EXPECT_FALSE(subjectOf(bar(0, 50, 0.5)).has_value()); // 0.65 high
    EXPECT_DOUBLE_EQ(subjectOf(bar(0, 50, 1))->height, 2); // 1.3 high, drawn as a stub
    EXPECT_DOUBLE_EQ(subjectOf(bar(0, 20, 80))->height, 26); // capped at the total
    EXPECT_FALSE(subjectOf(bar(0, 50)).has_value());         // no share this minute
    EXPECT_FALSE(MinuteBarLayout::make({bar(0, 50, 40)}, std::nullopt, 300, 150, 0).bars.front().subject);
    EXPECT_FALSE(subjectOf(bar(0, std::nan(""), 40)).has_value());
}

TEST(MinuteBarLayout, ChangedAreaIsTheMovedBarsElseEverything)
{
    const std::optional<std::string> subject = "app:busy";
    const auto layout = [&](std::vector<Timeline::Minute> bars, double width = 300, double now = 0) {
        return MinuteBarLayout::make(bars, subject, width, 150, now);
    };
    const MinuteBarLayout before = layout({bar(0, 50, 20), bar(60, 40, 30)});

    EXPECT_EQ(MinuteBarLayout::changedArea(before, before), std::vector<MinuteBarLayout::Rect>{});

    // The newest minute dropped from 40 to 10 %: its old (taller) bar and its new one, grey and blue, so no
    // stale pixels stay above the shorter bar; the older bar is left alone.
    const MinuteBarLayout lower = layout({bar(0, 50, 20), bar(60, 10, 5)});
    const auto changed = MinuteBarLayout::changedArea(before, lower);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(*changed, (std::vector<MinuteBarLayout::Rect>{
                            before.bars[1].total, *before.bars[1].subject, lower.bars[1].total, *lower.bars[1].subject}));

    struct Case {
        const char* what;
        MinuteBarLayout after;
    };
    for (const Case& c : {Case{"a new minute moves every bar one slot left",
                               layout({bar(0, 50, 20), bar(60, 40, 30), bar(120, 5)})},
                          Case{"another width", layout({bar(0, 50, 20), bar(60, 40, 30)}, 320)},
                          Case{"the bars are gone", layout({})}})
        EXPECT_FALSE(MinuteBarLayout::changedArea(before, c.after).has_value()) << c.what;

    // Without bars the time labels follow the clock: redrawn when they read another time.
    const MinuteBarLayout empty = layout({}, 300, 0);
    EXPECT_FALSE(MinuteBarLayout::changedArea(empty, layout({}, 300, 3600)).has_value());
    EXPECT_EQ(MinuteBarLayout::changedArea(empty, layout({}, 300, 10)), std::vector<MinuteBarLayout::Rect>{});
}

// The areas of the paint events a widget receives.
struct PaintedAreas : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
    std::vector<QRect> areas;
};

TEST(MinuteBarChart, ANewFigureRepaintsTheNewestBarAndLooksAsIfPaintedWhole)
{
    std::vector<Timeline::Minute> bars;
    for (int i = 0; i < 12; ++i)
        bars.push_back(bar(60.0 * i, 30 + 3 * i, 20));
    MinuteBarChart chart(bars, "app:busy", 0);
    chart.resize(340, MinuteBarChart::chartHeight);
    chart.show();
    QApplication::processEvents();

    PaintedAreas painted;
    chart.installEventFilter(&painted);
    bars.back() = bar(bars.back().start, 12, 4);
    chart.setData(bars, "app:busy", 0);
    QApplication::processEvents();
    ASSERT_EQ(painted.areas.size(), 1u);
    EXPECT_LT(painted.areas.front().width(), 20) << "one column, not the whole chart";

    // What the window shows after the partial repaint against the same chart painted whole.
    const QImage shown = chart.screen()->grabWindow(chart.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole) << "stale pixels left by the taller bar, or a label missing";
}

} // namespace
} // namespace quorvel
