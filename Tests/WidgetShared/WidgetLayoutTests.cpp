// What the widget views show: the badge, the age test, texts with their rounding, the busiest apps' bar
// scale, the Today chart's bars and tiles, and which batteries are drawn how.

#include "QuorvelWidgetShared/WidgetLayout.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace WidgetLayout;
using Kind = WidgetSnapshot::Battery::Kind;

// Busiest-app rows without icons.
std::vector<WidgetSnapshot::App> apps(std::initializer_list<std::pair<const char*, double>> rows)
{
    std::vector<WidgetSnapshot::App> made;
    for (const auto& [name, percent] : rows)
        made.push_back({name, percent, std::nullopt});
    return made;
}

// State 0 is green, 1 is orange and others fall through to red, while the symbol only tells 0 from
// the rest. A snapshot may be shown up to and including an age of 600 s. A negative age, as after
// the clock was set back, counts as fresh.
TEST(WidgetLayout, BadgeAndAgeTest)
{
    EXPECT_EQ(dotColor(0), DotColor::green);
    EXPECT_EQ(dotSymbol(0), "checkmark");
    EXPECT_EQ(dotColor(1), DotColor::orange);
    EXPECT_EQ(dotSymbol(1), "exclamationmark");
    EXPECT_EQ(dotColor(3), DotColor::red) << "an unknown state is red";
    EXPECT_EQ(dotSymbol(3), "exclamationmark");
    EXPECT_DOUBLE_EQ(dotSymbolSize(30), 13.2);

    WidgetSnapshot snapshot;
    snapshot.at = 1000;
    EXPECT_FALSE(showsContent(std::nullopt, 1000));
    EXPECT_TRUE(showsContent(snapshot, 1600)) << "exactly ten minutes is still fresh";
    EXPECT_FALSE(showsContent(snapshot, 1600.5));
    EXPECT_TRUE(showsContent(snapshot, 970)) << "a snapshot from the future";
    const Notice notOpen = notOpenNotice();
    EXPECT_EQ(notOpen.symbol, "moon.zzz");
    EXPECT_EQ(notOpen.title, "Quorvel isn't open");
    EXPECT_EQ(notOpen.text, "Open it and this fills in.");
}

// Both texts round halves up, so 2.5 gives 3 and not the even 2. The app text tests for "under 1"
// before it rounds: 0.99 is "<1%" there but "1%" as a CPU text.
TEST(WidgetLayout, PercentTexts)
{
    const struct {
        double percent;
        const char* cpu;
        const char* app;
    } cases[] = {
        {12.5, "13%", "13%"}, {12.49, "12%", "12%"}, {0.4, "0%", "<1%"}, {0.99, "1%", "<1%"},
        {1.0, "1%", "1%"},    {1.5, "2%", "2%"},     {2.5, "3%", "3%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cpuText(c.percent), c.cpu) << c.percent;
        EXPECT_EQ(appPercentText(c.percent), c.app) << c.percent;
    }
}

// The scale is the busiest app's percent, but at least 25. A bar is width * percent / scale, held
// between 4 and the full width: 160 * 10 / 80 = 20, while 40 * 5 / 80 = 2.5 is raised to 4 and 160
// * 200 / 80 = 400 is cut to 160.
TEST(WidgetLayout, BusiestAppsBarsAreDrawnAgainstTheBusiestOrAQuarter)
{
    const std::vector<WidgetSnapshot::App> busy = apps({{"A", 80}, {"B", 10}, {"C", 5}});
    EXPECT_EQ(topAppsScale(busy), 80);
    EXPECT_DOUBLE_EQ(topAppsFill(160, 80, 80), 160);
    EXPECT_DOUBLE_EQ(topAppsFill(160, 10, 80), 20);
    EXPECT_DOUBLE_EQ(topAppsFill(160, 5, 80), 10);
    EXPECT_DOUBLE_EQ(topAppsFill(40, 5, 80), 4) << "never under 4";
    EXPECT_DOUBLE_EQ(topAppsFill(160, 200, 80), 160) << "never past the bar";

    // With a busiest app of only 12 the floor of 25 applies, so its bar fills 48 of 100 and a
    // quiet computer does not look busy.
    EXPECT_EQ(topAppsScale(apps({{"A", 12}, {"B", 3}})), 25);
    EXPECT_DOUBLE_EQ(topAppsFill(100, 12, 25), 48);
    EXPECT_DOUBLE_EQ(topAppsFill(100, 3, 25), 12);
    EXPECT_EQ(topAppsScale({}), 25);
    EXPECT_EQ(topAppsScale(apps({{"A", 30}, {"B", 20}, {"C", 10}, {"D", 5}, {"E", 90}})), 90)
        << "the scale looks past the third row";
}

// A name must be one plain file name. Even "a/b.png", which would stay inside the folder, is
// refused for its separator. A missing folder or a missing name gives no path either.
TEST(WidgetLayout, IconFilesStayInsideTheIconFolder)
{
    const std::filesystem::path folder = "/shared/icons";
    EXPECT_EQ(iconPath(folder, std::string("123.png")), folder / "123.png");
    for (const char* name : {"../widget.json", "..", ".", "", "a/b.png", "/etc/passwd"})
        EXPECT_EQ(iconPath(folder, std::string(name)), std::nullopt) << name;
    EXPECT_EQ(iconPath(std::nullopt, std::string("123.png")), std::nullopt);
    EXPECT_EQ(iconPath(folder, std::nullopt), std::nullopt);
}

// Each of the 24 hours gets an equal slot. At 240 points a slot is 10 wide and its bar 62 % of
// that, 6.2, which leaves (10 - 6.2) / 2 = 1.9 on either side; bar 5 therefore starts at 50 + 1.9.
TEST(WidgetLayout, ChartBars)
{
    std::vector<std::optional<double>> morning(24);
    for (int h = 0; h < 12; ++h)
        morning[h] = 10;
    std::vector<ChartBar> bars = chartBars(morning, 240, 102);
    ASSERT_EQ(bars.size(), 24u);
    EXPECT_DOUBLE_EQ(bars[0].x, 1.9) << "centred in its 10-point slot";
    EXPECT_DOUBLE_EQ(bars[5].x, 51.9);
    EXPECT_DOUBLE_EQ(bars[0].width, 6.2);
    EXPECT_DOUBLE_EQ(bars[11].height, 40) << "10 of 25 is 40 % of the height less two";
    EXPECT_EQ(bars[11].fill, ChartBar::Fill::blue) << "exactly 0.4 of the scale is blue";
    EXPECT_DOUBLE_EQ(bars[12].height, 2) << "a missing hour is a stub";
    EXPECT_EQ(bars[12].fill, ChartBar::Fill::track);

    // The largest hour sets the scale at 80, so the blue bars begin at 0.4 * 80 = 32 and 31.9 is
    // still faint.
    std::vector<std::optional<double>> mixed(24);
    mixed[3] = 9.9;
    mixed[4] = 80;
    mixed[5] = 32;
    mixed[6] = 31.9;
    bars = chartBars(mixed, 240, 102);
    EXPECT_EQ(bars[3].fill, ChartBar::Fill::faint);
    EXPECT_DOUBLE_EQ(bars[4].height, 100) << "the largest hour reaches the top less two";
    EXPECT_EQ(bars[5].fill, ChartBar::Fill::blue);
    EXPECT_EQ(bars[6].fill, ChartBar::Fill::faint);

    // A slot is one point wide here, and 62 % of it would hardly be seen, so the minimum of two
    // points takes over.
    bars = chartBars({5.0, 40.0}, 24, 50);
    EXPECT_DOUBLE_EQ(bars[0].width, 2) << "at least two points wide";
    EXPECT_EQ(bars[2].fill, ChartBar::Fill::track) << "hours past a short list are missing";
    // With no hour at all the scale keeps its floor of 25, so it is never zero as a divisor.
    EXPECT_EQ(chartScale(std::vector<std::optional<double>>(24)), 25);
}

TEST(WidgetLayout, ThePeakSinceMidnightNeverGoesDownWithinTheHour)
{
    // The open hour's slot is the average so far, which falls as the hour goes on: only finished hours peak.
    const double midnight = 1'765'929'600; // 2025-12-17 00:00 UTC
    // `five` and `six` are the values of the slots for 05:00 and 06:00 at the moment `at`.
    struct Case {
        double at;
        std::optional<double> five, six;
        const char* peak;
    };
    // At 05:10 and 05:50 the 05:00 slot is still open, so its 93 and 88 are passed over for the
    // finished 40. At 06:00 sharp it is closed and its 88 wins, while the new open hour's 12 is
    // left out.
    const Case cases[] = {
        {midnight + 5 * 3600 + 600, 93, std::nullopt, "Peak 40% at 03:00"},
        {midnight + 5 * 3600 + 3000, 88, std::nullopt, "Peak 40% at 03:00"},
        {midnight + 6 * 3600, 88, 12, "Peak 88% at 05:00"},
    };
    // One snapshot serves all cases: slot 3 stays at 40, and slots 5 and 6 are set anew each time
    // so that nothing carries over.
    WidgetSnapshot snapshot;
    snapshot.cpuByHour = std::vector<std::optional<double>>(24);
    snapshot.cpuByHour[3] = 40;
    for (const Case& c : cases) {
        snapshot.at = c.at;
        snapshot.cpuByHour[5] = c.five;
        snapshot.cpuByHour[6] = c.six;
        EXPECT_EQ(peakText(snapshot, "UTC"), c.peak) << c.at - midnight;
    }
    // Where it is already 06:10, the 05:00 hour is finished.
    snapshot.at = cases[0].at;
    // The slots already stand for local hours. The time zone only decides which of them is still
    // open, so the label stays 05:00.
    snapshot.cpuByHour[5] = 93;
    snapshot.cpuByHour[6].reset();
    EXPECT_EQ(peakText(snapshot, "Europe/Berlin"), "Peak 93% at 05:00");
}

// The text appears only when the numbers are more than 300 s old: none at exactly 300, one at 301.
// It gives the snapshot's own time, not the present one.
TEST(WidgetLayout, NumbersOlderThanTheRefreshSayTheirTime)
{
    WidgetSnapshot snapshot;
    snapshot.at = 1'765'929'600 + 14 * 3600 + 300; // 14:05 UTC
    EXPECT_EQ(ageText(snapshot, snapshot.at + 300, "UTC"), std::nullopt);
    // The time as this locale writes it ("14:05", "2:05 PM").
    const std::string time = DateText::formattedFromSkeleton(snapshot.at, "jmm", Format::locale().identifier, "UTC");
    // The expected text comes from the formatter, so this makes sure that it really holds the
    // minutes; an empty time could otherwise match on both sides.
    EXPECT_NE(time.find("05"), std::string::npos);
    EXPECT_EQ(ageText(snapshot, snapshot.at + 301, "UTC"), "Numbers from " + time);
    EXPECT_EQ(ageText(snapshot, snapshot.at - 30, "UTC"), std::nullopt) << "a clock set back";
}

// The tiles come from the temperatures and the fans alone: the hour set for the peak adds none. An
// absent reading leaves out its tile, and the others close up in the order CPU, GPU, Fans.
TEST(WidgetLayout, PeakAndTodayTiles)
{
    WidgetSnapshot snapshot;
    snapshot.cpuByHour = std::vector<std::optional<double>>(24);
    EXPECT_EQ(peakText(snapshot, "UTC"), std::nullopt) << "no hour, no peak";
    snapshot.cpuByHour[9] = 36.5;
    EXPECT_EQ(peakText(snapshot, "UTC"), "Peak 37% at 09:00");

    EXPECT_TRUE(todayTiles(snapshot).empty());
    snapshot.cpuCelsius = 45.5;
    snapshot.gpuCelsius = 61.2;
    EXPECT_EQ(todayTiles(snapshot), (std::vector<Tile>{{"CPU", "46\u00B0"}, {"GPU", "61\u00B0"}}));
    snapshot.gpuCelsius.reset();
    snapshot.fanRPM = 1200;
    EXPECT_EQ(todayTiles(snapshot), (std::vector<Tile>{{"CPU", "46\u00B0"}, {"Fans", "1.2k"}}));

    // Below 1 the fans count as off. Below 1000 the fraction is cut, not rounded, so 999.7 gives
    // "999" and not "1000". From 1000 on the text is in thousands with one decimal.
    const struct {
        double rpm;
        const char* text;
    } fans[] = {{0, "Off"}, {0.5, "Off"}, {1, "1"}, {999.7, "999"}, {1000, "1.0k"}, {5800, "5.8k"}};
    for (const auto& fan : fans)
        EXPECT_EQ(fanText(fan.rpm), fan.text) << fan.rpm;
}

// The first four batteries are shown, in their given order. One alone gets a single column, three
// get two. The low mark includes 20 itself.
TEST(WidgetLayout, Batteries)
{
    std::vector<WidgetSnapshot::Battery> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({"B" + std::to_string(i), Kind::other, 50});
    EXPECT_EQ(shownBatteries(six).size(), 4u);
    EXPECT_EQ(shownBatteries(six).back().name, "B3");
    EXPECT_EQ(batteryColumns(1), 1);
    EXPECT_EQ(batteryColumns(3), 2);
    EXPECT_TRUE(isLow(20));
    EXPECT_FALSE(isLow(21));
    EXPECT_TRUE(isLow(0));
    EXPECT_EQ(batterySymbol(Kind::mac), "laptopcomputer");
    EXPECT_EQ(batterySymbol(Kind::trackpad), "rectangle.and.hand.point.up.left");
    EXPECT_EQ(batterySymbol(Kind::other), "dot.radiowaves.left.and.right");
    EXPECT_EQ(batteryPercentText(80), "80%");
    EXPECT_EQ(batteryAccessibleLabel({"This Mac", Kind::mac, 80}), "This Mac, 80 percent");
    EXPECT_EQ(noBatteriesNotice().symbol, "battery.0percent");
}

} // namespace
} // namespace quorvel
