/*
 * Checks the sentences, captions and limits of the heat screen on plain samples, without a widget
 * or a real sensor. A heat sample decides the status, and the fan mode, the controller's activity
 * and the app list decide what is said about the fans. The header joins both parts, so the header
 * tests leave the fans out until one case checks the joined text. Many cases sit exactly on a
 * limit or just below it, because the level is chosen from the unrounded value while the text
 * shows a rounded one.
 */
#include "QuorvelApp/Screens/Heat/HeatScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Mode = FanControl::Mode;
using Activity = FanControl::Activity;
using Reason = FanPolicy::Reason;

// Leaves the fans empty, so no fan sentence can arise unless a test adds some. An empty `celsius`
// stands for a machine without a temperature reading.
HeatSample heatAt(std::optional<double> celsius, ThermalLevel thermal = ThermalLevel::nominal)
{
    HeatSample heat;
    heat.cpuCelsius = celsius;
    heat.thermal = thermal;
    return heat;
}

// Automatic mode, a default activity and no apps keep the fan part out of the detail, which leaves
// the temperature text to be compared alone.
PartHeaderContent headerOf(const HeatSample& heat, bool hasData = true)
{
    return heatScreen::header(heat, hasData, Mode::automatic(), Activity{}, {});
}

AppGroup group(std::string name, AppGroup::Kind kind, double share)
{
    // The id copies the name before the name is moved away.
    AppGroup app;
    app.id = name;
    app.name = std::move(name);
    app.kind = kind;
    app.cpuShare = share;
    return app;
}

TEST(HeatScreenContent, StatusTitleAndDetailFollowTheChipAndTheHeatWarning)
{
    struct Case {
        HeatSample heat;
        bool hasData;
        const char* status;
        Tone tone;
        const char* title;
        const char* detail;
    };
    // The two texts differ in their ending. "which is quiet" fits only the nominal level, so the
    // louder levels need the shorter sentence.
    const char* noSensors = "This Mac doesn't share its temperature sensors, so this comes from macOS's own heat "
                            "warning, which is quiet.";
    const char* noSensorsLoud = "This Mac doesn't share its temperature sensors, so this comes from macOS's own heat "
                                "warning.";
    // Warm starts at 70 and hot at 95, both included. The heat warning can raise the result but
    // the temperature can't lower it again: 40° with a serious warning is still hot, and 30° with
    // a critical one is too hot. 69.9 prints as 70° and yet counts as cool. Without a temperature
    // the warning decides alone, and `hasData` separates "still reading" from "not running hot".
    const std::vector<Case> cases = {
        {heatAt(70), true, "Warm", Tone::ok, "Your Mac is warm, not hot.",
         "70\u00B0 is safe. Macs slow themselves down near 100\u00B0."},
        {heatAt(69.9), true, "Cool", Tone::ok, "Your Mac is cool.",
         "70\u00B0 is safe. Macs slow themselves down near 100\u00B0."},
        {heatAt(95), true, "Hot", Tone::warn, "Your Mac is hot.",
         "The chip is at 95\u00B0. Macs slow themselves down near 100\u00B0 to stay safe."},
        // Rounds to 95 in the sentence but stays under the threshold.
        {heatAt(94.5), true, "Warm", Tone::ok, "Your Mac is warm, not hot.",
         "95\u00B0 is safe. Macs slow themselves down near 100\u00B0."},
        {heatAt(40, ThermalLevel::serious), true, "Hot", Tone::warn, "Your Mac is hot.",
         "The chip is at 40\u00B0. Macs slow themselves down near 100\u00B0 to stay safe."},
        {heatAt(30, ThermalLevel::critical), true, "Too hot", Tone::bad,
         "Your Mac is too hot and is slowing itself down.",
         "The chip is at 30\u00B0. Macs slow themselves down near 100\u00B0 to stay safe."},
        {heatAt(std::nullopt), false, "Cool", Tone::ok, "Reading the temperature.", noSensors},
        {heatAt(std::nullopt), true, "Cool", Tone::ok, "Your Mac isn't running hot.", noSensors},
        // Without a temperature the warning is "quiet" only at its nominal level.
        {heatAt(std::nullopt, ThermalLevel::fair), true, "Warm", Tone::ok, "Your Mac is warm, not hot.",
         noSensorsLoud},
        {heatAt(std::nullopt, ThermalLevel::serious), true, "Hot", Tone::warn, "Your Mac is hot.", noSensorsLoud},
        {heatAt(std::nullopt, ThermalLevel::critical), true, "Too hot", Tone::bad,
         "Your Mac is too hot and is slowing itself down.", noSensorsLoud},
    };
    for (const Case& c : cases) {
        const PartHeaderContent header = headerOf(c.heat, c.hasData);
        // Names the failing case by its temperature. The cases without one share the name "none",
        // so there the compared texts have to tell them apart.
        const std::string which = c.heat.cpuCelsius ? std::to_string(*c.heat.cpuCelsius) : "none";
        EXPECT_EQ(header.status, c.status) << which;
        EXPECT_EQ(header.tone, c.tone) << which;
        EXPECT_EQ(header.title, c.title) << which;
        EXPECT_EQ(header.detail, c.detail) << which;
    }
}

TEST(HeatScreenContent, SubtitleCountsSensorsAndFans)
{
    HeatSample heat;
    // While no data has arrived the counts are ignored, as zero sensors would otherwise look like
    // a finding.
    EXPECT_EQ(heatScreen::subtitle(heat, false), "Reading the sensors\u2026");
    EXPECT_EQ(heatScreen::subtitle(heat, true), "No temperature sensors \u00B7 no fans");
    heat.sensorCount = 1;
    // The three numbers are the present speed, the lowest and the highest, the order that the
    // range and position checks further down depend on.
    heat.fans = {{1200, 1200, 6000}};
    EXPECT_EQ(heatScreen::subtitle(heat, true), "1 sensor \u00B7 1 fan");
    heat.sensorCount = 7;
    heat.fans.push_back({1200, 1200, 6000});
    EXPECT_EQ(heatScreen::subtitle(heat, true), "7 sensors \u00B7 2 fans");
}

TEST(HeatScreenContent, FansAreNamedBySideOnlyInPairs)
{
    // Two fans are not a left and a right one: the driver's label, else the place in the list.
    FanSample unnamed{1200, 0, 3000, std::nullopt};
    // The index counts from 0 and the printed number from 1. A label, where there is one, is used
    // unchanged and without a number.
    EXPECT_EQ(heatScreen::fanName(unnamed, 0), "Fan 1");
    EXPECT_EQ(heatScreen::fanName(unnamed, 1), "Fan 2");
    EXPECT_EQ(heatScreen::fanName(FanSample{1200, 0, 3000, "CPU Fan"}, 0), "CPU Fan");
}

TEST(HeatScreenContent, FanSpeedsRoundToTheNearestHundred)
{
    // Below 100 rpm a fan counts as off, and the unit is hidden so that the screen doesn't read
    // "Off rpm". 100 itself already counts as running.
    EXPECT_EQ(heatScreen::fanSpeed(99), "Off");
    EXPECT_FALSE(heatScreen::showsUnit(99));
    // 1249 goes down to 1,200 and 1250 goes up to 1,300. The range below rounds each end in the
    // same way.
    EXPECT_EQ(heatScreen::fanSpeed(1249), "1,200");
    EXPECT_EQ(heatScreen::fanSpeed(1250), "1,300");
    EXPECT_TRUE(heatScreen::showsUnit(100));
    EXPECT_EQ(heatScreen::fanRange({3000, 1249, 6450}), "1,200 to 6,500 rpm");
    // A fan that reports no highest speed has no range to print, so the result is empty rather
    // than "0 to 0 rpm".
    EXPECT_EQ(heatScreen::fanRange({0, 0, 0}), std::nullopt);
    // (9000 − 1000) / 4000 would be 2 and is limited to 1. In the next case the lowest and highest
    // speeds are equal, which would divide by zero, so the position is 0.
    EXPECT_EQ(heatScreen::fanPosition({9000, 1000, 5000}), 1);
    EXPECT_EQ(heatScreen::fanPosition({3000, 5000, 5000}), 0);
    // Halfway between 1200 and 6500 is 3850, which rounds up to 3,900.
    EXPECT_EQ(heatScreen::targetSpeed(1200, 6500, 0.5), "3,900 rpm");
}

TEST(HeatScreenContent, AutomaticFansNameTheBusiestAppOnlyWhenWorkingHard)
{
    HeatSample heat = heatAt(60);
    heat.fans = {{1000, 1000, 2000}, {1400, 1000, 2000}}; // the second at exactly 0.4 of its range
    // The system group has the larger share, 30 against 5, but is passed over because of its kind.
    // The sentence uses the app's short name. One fan at 0.4 is enough, although the other is at
    // its lowest speed.
    const std::vector<AppGroup> apps = {group("Linux", AppGroup::Kind::macOS, 30),
                                        group("Google Chrome", AppGroup::Kind::app, 5)};
    EXPECT_EQ(heatScreen::fanSentence(heat, Mode::automatic(), Activity{}, apps),
              "Chrome is doing the most work right now, so the fans are working harder.");
    // Only the system's own work is busy: nothing to say about the fans.
    EXPECT_EQ(heatScreen::fanSentence(heat, Mode::automatic(), Activity{}, {apps[0]}), std::nullopt);
    // 99 rpm counts as off, and this is said even though no app could be named.
    heat.fans = {{99, 0, 0}};
    EXPECT_EQ(heatScreen::fanSentence(heat, Mode::automatic(), Activity{}, {apps[0]}), "The fans are off.");
    // With no fans there is no sentence, even when an app is busy.
    heat.fans.clear();
    EXPECT_EQ(heatScreen::fanSentence(heat, Mode::automatic(), Activity{}, apps), std::nullopt);
}

TEST(HeatScreenContent, CurveSentencesAndCaptionsSayWhoHasTheFans)
{
    struct Case {
        Mode mode;
        Activity activity;
        const char* sentence;
        const char* caption;
    };
    // Each case pairs the long sentence with its short caption, so the two can't drift apart. An
    // activity that hands the fans back takes precedence over the curve text. A default activity
    // in curve mode reads as following the curve, and custom mode has its own text.
    const std::vector<Case> cases = {
        {Mode::curve(), Activity::following(0.8, Reason::xcodeBuild),
         "Xcode is building, so the fans are running faster.", "Xcode is building, so they're up"},
        {Mode::curve(), Activity::handedBack(Reason::onBattery), "You're on battery, so macOS has the fans.",
         "On battery, so macOS has them"},
        {Mode::curve(), Activity::handedBack(Reason::hot),
         "The chip is hot, so macOS has the fans until it cools to 80\u00B0.", "Hot, so macOS has them for now"},
        {Mode::curve(), Activity::handedBack(Reason::noTemperature),
         "There's no temperature reading, so macOS has the fans.", "No temperature reading, so macOS has them"},
        {Mode::curve(), Activity::following(0.3, Reason::curve), "The fans are following your curve.",
         "Following your curve"},
        {Mode::curve(), Activity{}, "The fans are following your curve.", "Following your curve"},
        {Mode::custom(0.5), Activity{}, "Quorvel is holding the fans at the speed you chose.", "Held by Quorvel"},
    };
    HeatSample heat = heatAt(60);
    heat.fans = {{2000, 1000, 5000}};
    for (const Case& c : cases) {
        // The app list is empty, so the sentence can come only from the mode and the activity.
        EXPECT_EQ(heatScreen::fanSentence(heat, c.mode, c.activity, {}), c.sentence);
        EXPECT_EQ(heatScreen::modeCaption(c.mode, c.activity, true), c.caption);
    }
    EXPECT_EQ(heatScreen::modeCaption(Mode::automatic(), Activity{}, true), "macOS is in charge");
    // The last argument says whether there are fans. Without them the mode no longer matters, even
    // when a curve is chosen.
    EXPECT_EQ(heatScreen::modeCaption(Mode::curve(), Activity{}, false), "None to report");
    // The fan sentence is appended to the temperature text, with one space between them.
    EXPECT_EQ(heatScreen::header(heat, true, Mode::custom(0.5), Activity{}, {}).detail,
              "60\u00B0 is safe. Macs slow themselves down near 100\u00B0. Quorvel is holding the fans at the "
              "speed you chose.");
}

TEST(HeatScreenContent, FanControlIsOfferedOnlyWithFansTheSwitchAndTheHelper)
{
    HeatSample heat = heatAt(60);
    // The pair holds the switch first and the helper second. Both are on here, so the missing fans
    // alone cause the refusal. The three checks after the fan is added then take away one
    // condition at a time.
    EXPECT_FALSE(heatScreen::canOfferFanControl(heat, {true, true}));
    EXPECT_EQ(heatScreen::fanNote(heat, false, true), "macOS keeps this Mac cool on its own.");
    heat.fans = {{2000, 1000, 5000}};
    EXPECT_TRUE(heatScreen::canOfferFanControl(heat, {true, true}));
    EXPECT_FALSE(heatScreen::canOfferFanControl(heat, {false, true}));
    EXPECT_FALSE(heatScreen::canOfferFanControl(heat, {true, false}));
    // The second argument says whether control is offered. If it isn't, the last one chooses
    // between pointing to the helper's installation and saying that the feature isn't switched on.
    EXPECT_EQ(heatScreen::fanNote(heat, true, true),
              "Fan control uses the Full System Metrics helper. The fans go back to macOS when Quorvel quits or "
              "your Mac sleeps, and while the chip is above 85\u00B0.");
    EXPECT_EQ(heatScreen::fanNote(heat, false, true), "Setting your own fan speed uses the Full System Metrics "
                                                      "helper. You can install it in Settings \u203A Helper.");
    // The helper runs but the switch is off.
    EXPECT_EQ(heatScreen::fanNote(heat, heatScreen::canOfferFanControl(heat, {false, true}), false),
              "Setting your own fan speed isn't switched on in this version yet. macOS always keeps the fans safe "
              "on its own.");
    // Editing needs both curve mode and the second argument. Either one alone leaves the curve
    // read-only.
    EXPECT_TRUE(heatScreen::curveEditable(Mode::curve(), true));
    EXPECT_FALSE(heatScreen::curveEditable(Mode::curve(), false));
    EXPECT_FALSE(heatScreen::curveEditable(Mode::custom(0.4), true));
}

// The match is case-sensitive: the same name in capitals gets the general text. That text speaks
// of fans not being reported, since a machine of another kind may well have some.
TEST(HeatScreenContent, OnlyAnAirSaysItHasNoFan)
{
    EXPECT_EQ(heatScreen::noFanText("MacBook Air"), "This Mac has no fan. It cools itself without one.");
    EXPECT_EQ(heatScreen::noFanText("MACBOOK AIR"), "This Mac doesn't report its fans.");
    EXPECT_EQ(heatScreen::noFanText("Standard PC (Q35 + ICH9, 2009)"), "This Mac doesn't report its fans.");
}

// Both limits belong to the higher colour, as they do in the header: 70 is orange and 95 is red,
// while 69.9 stays grey.
TEST(HeatScreenContent, SensorMetersWarmAt70AndRedden95)
{
    EXPECT_EQ(heatScreen::sensorColour(69.9), heatScreen::SensorColour::grey);
    EXPECT_EQ(heatScreen::sensorColour(70), heatScreen::SensorColour::orange);
    EXPECT_EQ(heatScreen::sensorColour(95), heatScreen::SensorColour::red);
    // Halves round away from zero, so 41.5 becomes 42 and −0.5 becomes −1.
    EXPECT_EQ(heatScreen::reading(41.5), "42\u00B0");
    EXPECT_EQ(heatScreen::reading(-0.5), "-1\u00B0");
}

} // namespace
} // namespace quorvel
