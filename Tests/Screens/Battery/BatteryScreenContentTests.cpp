/*
 * Checks the wording, numbers and choices of the battery screen as plain functions over hand-built
 * samples, with no widget and no real battery. A charge sample, app totals, app groups or sleep
 * holds go in; headers, cards, tips and rows come out. The current time is passed in as a number,
 * so every duration can be worked out from the case itself. Tables of cases probe limits from both
 * sides, and small builders fill in only the fields a case depends on.
 */
#include "QuorvelApp/Screens/Battery/BatteryScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

BatterySample onBattery(double percent)
{
    BatterySample battery;
    battery.percent = percent;
    battery.onBattery = true;
    return battery;
}

// Leaves onBattery at its default, so charging is the only difference between the two plugged-in
// states.
BatterySample pluggedIn(double percent, bool charging)
{
    BatterySample battery;
    battery.percent = percent;
    battery.isCharging = charging;
    return battery;
}

// One app with the given share and no share for the rest of the machine. The id is built before
// name is moved from, because braced initialisers are evaluated from left to right.
batteryScreen::EnergyUse topApp(std::string name, double share)
{
    return {{{AppRecord{"app:" + name, std::move(name), "app", std::nullopt}, share}}, std::nullopt};
}

TEST(BatteryScreenContent, StatusFollowsTheChargeOnBattery)
{
    struct Case {
        BatterySample battery;
        const char* word;
        Tone tone;
    };
    // The limits belong to the lower band: 10 is still Low and 20 still Getting low, while 20.5 is
    // Normal. On power the charge doesn't matter, so 5% is fine whether charging or not.
    const std::vector<Case> cases = {
        {onBattery(10), "Low", Tone::bad},
        {onBattery(20), "Getting low", Tone::warn},
        {onBattery(20.5), "Normal", Tone::ok},
        {pluggedIn(5, true), "Charging", Tone::ok},
        {pluggedIn(5, false), "Plugged in", Tone::ok},
    };
    for (const Case& c : cases) {
        // The empty energy value and the time of 0 play no part in the status; only the battery
        // does.
        const PartHeaderContent header = batteryScreen::header(c.battery, BatteryMode::session, {}, 0);
        EXPECT_EQ(header.status, c.word) << c.battery.percent;
        EXPECT_EQ(header.tone, c.tone) << c.battery.percent;
    }
}

TEST(BatteryScreenContent, TitleNamesTheTopAppOnlyFromFivePercentAndInItsRange)
{
    struct Case {
        const char* name;
        BatterySample battery;
        BatteryMode mode;
        batteryScreen::EnergyUse energy;
        const char* title;
    };
    // A share of exactly 5 names the app and 4.9 falls back to a general sentence. In the first
    // case the title also uses a shorter name than the record's. On power, a session title names
    // no app even at 50%, while the week's does.
    const std::vector<Case> cases = {
        {"on battery, 5 %", onBattery(60), BatteryMode::session, topApp("Google Chrome", 5),
         "Chrome used the most battery since you unplugged."},
        {"on battery, 4.9 %", onBattery(60), BatteryMode::session, topApp("Chrome", 4.9),
         "Your battery is draining at a normal pace."},
        {"plugged in, session never names", pluggedIn(60, true), BatteryMode::session, topApp("Chrome", 50),
         "Your Mac is charging."},
        {"plugged in, week names", pluggedIn(60, false), BatteryMode::week, topApp("Chrome", 50),
         "Chrome used the most energy this week."},
        {"no history", pluggedIn(60, false), BatteryMode::week, {}, "Your Mac is plugged in and full enough."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batteryScreen::header(c.battery, c.mode, c.energy, 0).title, c.title) << c.name;
}

TEST(BatteryScreenContent, DetailSaysWhatWasUsedAndWhereItWent)
{
    // 92 at unplugging less 70 now gives 22% used, and 5400 seconds, an hour and a half, reads as
    // about 2 hours.
    BatterySample battery = onBattery(70);
    battery.unpluggedAt = 1000;
    battery.percentAtUnplug = 92;
    battery.sawUnplug = true;
    EXPECT_EQ(batteryScreen::header(battery, BatteryMode::session, {}, 1000 + 5400).detail,
              "You've used 22% in about 2 hours.");
    batteryScreen::EnergyUse energy;
    // Would round to 20%, but the limit of 20 is tested on the unrounded share, so the extra
    // sentence stays away until the share really is 20.
    energy.otherShare = 19.6;
    EXPECT_EQ(batteryScreen::header(battery, BatteryMode::session, energy, 1000 + 5400).detail,
              "You've used 22% in about 2 hours.");
    energy.otherShare = 20;
    EXPECT_EQ(batteryScreen::header(battery, BatteryMode::session, energy, 1000 + 5400).detail,
              "You've used 22% in about 2 hours. About 20% of that went to the display and the rest of the Mac, "
              "not to any one app.");
    // A charge that rose since unplugging is never a negative use; without the unplugging seen, "ago".
    battery.percent = 95;
    battery.sawUnplug = false;
    // 92 - 95 = -3 is raised to 0, and 600 seconds read as 10 minutes.
    EXPECT_EQ(batteryScreen::header(battery, BatteryMode::session, {}, 1000 + 600).detail,
              "You've used 0% since Quorvel started watching, 10 minutes ago.");
    // Without a charge recorded at unplugging there is nothing to subtract, so only the level is
    // given, with 41.6 rounded to 42.
    EXPECT_EQ(batteryScreen::header(onBattery(41.6), BatteryMode::session, {}, 0).detail, "It's at 42%.");
    EXPECT_EQ(batteryScreen::header(pluggedIn(80, true), BatteryMode::session, {}, 0).detail,
              "It's at 80%. Unplug and Quorvel will show where the charge goes.");
    BatterySample charging = pluggedIn(80, true);
    // 95 minutes split into one hour and 35 minutes.
    charging.minutesToFull = 95;
    EXPECT_EQ(batteryScreen::header(charging, BatteryMode::session, {}, 0).detail,
              "It's at 80% and should be full in 1 h 35 m.");
}

TEST(BatteryScreenContent, ChargeCardHealthAndNoBattery)
{
    // The card rounds 9.6 to 10. Without an estimate the time line says so, and without a power
    // reading the power line is left out entirely.
    BatterySample battery = onBattery(9.6);
    batteryScreen::ChargeCard card = batteryScreen::chargeCard(battery, std::nullopt);
    EXPECT_EQ(card.percent, 10);
    EXPECT_EQ(card.timeLine, "Working out the time left");
    EXPECT_EQ(card.powerLine, std::nullopt);
    EXPECT_EQ(card.colour, batteryScreen::ChargeColour::red);
    // At exactly 20 the colour is orange; 125 minutes read as 2 h 5 m, and 12.34 W is cut to one
    // decimal.
    battery.percent = 20;
    battery.minutesToEmpty = 125;
    card = batteryScreen::chargeCard(battery, 12.34);
    EXPECT_EQ(card.timeLine, "2 h 5 m left");
    EXPECT_EQ(card.powerLine, "Drawing 12.3 W");
    EXPECT_EQ(card.colour, batteryScreen::ChargeColour::orange);
    EXPECT_EQ(batteryScreen::chargeCard(pluggedIn(50, false), std::nullopt).timeLine, "On power");

    BatterySample worn = pluggedIn(50, false);
    // Just under the limit: the sentence rounds 79.9 to 80, yet the verdict is taken from the
    // exact value and says Worn. At 80 itself it is Normal.
    worn.healthPercent = 79.9;
    worn.cycles = 1400;
    batteryScreen::Health health = batteryScreen::health(worn);
    EXPECT_EQ(health.word, "Worn");
    EXPECT_EQ(health.tone, Tone::warn);
    EXPECT_EQ(health.holds, "Holds 80% of its original charge.");
    EXPECT_EQ(health.cycles, "1400 cycles");
    // With 1400 cycles the meter stands at its full value, 1.
    EXPECT_EQ(health.cycleMeter, 1);
    worn.healthPercent = 80;
    EXPECT_EQ(batteryScreen::health(worn).word, "Normal");
    // Readings are removed one at a time: without the health figure the sentence still gives the
    // cycles, and without either it says that nothing is reported.
    worn.healthPercent.reset();
    EXPECT_EQ(batteryScreen::health(worn).sentence,
              "1400 charge cycles so far. This Mac doesn't report how much charge the battery still holds.");
    worn.cycles.reset();
    EXPECT_EQ(batteryScreen::health(worn).sentence, "This Mac doesn't report its battery's health.");

    EXPECT_EQ(batteryScreen::subtitle(std::nullopt), "No battery");
    EXPECT_EQ(batteryScreen::noBattery(std::nullopt).title, "This Mac runs from the wall.");
    EXPECT_EQ(batteryScreen::noBattery(std::nullopt).detail, "It has no battery, so there is nothing to drain.");
    EXPECT_EQ(batteryScreen::noBattery(7.26).detail, "It has no battery. Right now it is drawing 7.3 W.");
}

TEST(BatteryScreenContent, SharesOfTheWholeMachineElseOfTheApps)
{
    // Energy is given in thousandths of a joule while shares() takes its totals in joules: 20000
    // here is 20 J, or 20% of a machine that used 100 J.
    auto app = [](std::string name, double mj) {
        return AppTotal{AppRecord{name, name, "app", std::nullopt}, 0, mj};
    };
    const std::vector<AppTotal> apps = {app("a", 20000), app("b", 10000), app("idle", 0)};
    struct Case {
        const char* name;
        double appsJ;
        std::optional<double> machineJ;
        std::vector<double> shares;
        std::optional<double> other;
    };
    // The machine's total is the base only when it is above 1 J and larger than the apps'; the
    // rest is then 100 - 30 = 70. Otherwise the base is the apps' total as passed in, not the sum
    // of the list: 20 J of 40 J is 50%, and 20 J of 0.5 J is 4000%. The idle app gets no entry,
    // and a total of 0 gives none at all.
    const std::vector<Case> cases = {
        {"apps at 30 J of the machine's 100 J", 30, 100, {20, 10}, 70},
        {"machine not larger than the apps", 40, 40, {50, 25}, std::nullopt},
        {"machine not above 1 J", 0.5, 1, {4000, 2000}, std::nullopt},
        {"no machine reading", 60, std::nullopt, {100.0 / 3, 50.0 / 3}, std::nullopt},
        {"nothing used", 0, std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const batteryScreen::EnergyUse use = batteryScreen::shares(apps, c.appsJ, c.machineJ);
        std::vector<double> shares;
        for (const auto& entry : use.usage)
            shares.push_back(entry.share);
        // Must hold before the loop below indexes both lists with the same i.
        ASSERT_EQ(shares.size(), c.shares.size()) << c.name;
        for (std::size_t i = 0; i < shares.size(); ++i)
            EXPECT_NEAR(shares[i], c.shares[i], 1e-9) << c.name;
        EXPECT_EQ(use.otherShare, c.other) << c.name;
    }
    EXPECT_EQ(batteryScreen::shareText(0.64), "0.6%");
    EXPECT_EQ(batteryScreen::shareText(1), "1%");
    // The largest share is raised to at least 0.001 before dividing: 0.0005 / 0.001 = 0.5, where
    // 0.0005 / 0.0008 would give 0.625.
    EXPECT_DOUBLE_EQ(batteryScreen::meterValue(0.0005, 0.0008), 0.5);
    EXPECT_EQ(batteryScreen::usageFootnote(std::nullopt), "Each app's part of the energy your apps used.");

    // The session range while plugged in starts at the later of today's start and an hour before the start.
    EXPECT_EQ(batteryScreen::rangeStart(BatteryMode::session, pluggedIn(50, false), 90000, 86400, 100000), 96400);
    // An hour before 80000 is 76400, earlier than 86400, so the start of today wins. In the case
    // above 100000 - 3600 = 96400 is the later one.
    EXPECT_EQ(batteryScreen::rangeStart(BatteryMode::session, std::nullopt, 90000, 86400, 80000), 86400);
    // The week reaches back 7 * 86400 = 604800 seconds from now, whatever the other two times are.
    EXPECT_EQ(batteryScreen::rangeStart(BatteryMode::week, std::nullopt, 900000, 0, 0), 900000 - 604800);
    BatterySample unplugged = onBattery(50);
    // On battery the moment of unplugging is the start, even though 88000 is later than the start
    // of today.
    unplugged.unpluggedAt = 88000;
    EXPECT_EQ(batteryScreen::rangeStart(BatteryMode::session, unplugged, 90000, 86400, 80000), 88000);
    EXPECT_EQ(batteryScreen::usageCaption(BatteryMode::session, pluggedIn(50, false)),
              "Since Quorvel started watching today");
    EXPECT_EQ(batteryScreen::usageCaption(BatteryMode::week, unplugged), "The last 7 days");
}

// The defaults describe an app that passes the kind and main-process checks, so a case names only
// what should rule it out.
AppGroup candidate(std::string name, std::optional<double> watts, std::optional<SafeToQuit> safe,
                   AppGroup::Kind kind = AppGroup::Kind::app, std::optional<std::int32_t> mainPID = 10)
{
    AppGroup group;
    group.id = "app:" + name;
    group.name = std::move(name);
    group.watts = watts;
    group.safe.kind = safe;
    group.kind = kind;
    group.mainPID = mainPID;
    return group;
}

// Quitting an app is expected to give back minutes * app watts / (machine watts - app watts). For
// 120 minutes, 10 W and an app at 3 W that is 120 * 3 / 7 = 51.4, so 51.
TEST(BatteryScreenContent, QuitTipGivesBackTenMinutesOrMore)
{
    BatterySample battery = onBattery(50);
    battery.minutesToEmpty = 120;
    struct Case {
        const char* name;
        int minutesLeft;
        double machineWatts;
        std::vector<AppGroup> apps;
        std::optional<long long> minutes;
        const char* chosen;
    };
    // The gain is rounded before it is held against ten: 19 * 3 / 6 = 9.5 counts as 10, while 10 *
    // 4 / 6 = 6.7 gives no tip. An app at 90% of the machine's power is refused, as the divisor
    // nears zero; at 8.99 of 10 W the result is already 120 * 8.99 / 1.01 = 1068. At 1 W the sum
    // would also give 51, but the machine must draw more than that.
    const std::vector<Case> cases = {
        {"the example", 120, 10, {candidate("Firefox", 3, SafeToQuit::yes)}, 51, "Firefox"},
        {"seven minutes is too few", 10, 10, {candidate("Firefox", 4, SafeToQuit::yes)}, std::nullopt, ""},
        {"exactly ten minutes", 10, 10, {candidate("Firefox", 5, SafeToQuit::yes)}, 10, "Firefox"},
        {"nine minutes", 9, 10, {candidate("Firefox", 5, SafeToQuit::yes)}, std::nullopt, ""},
        {"9.5 minutes round to ten", 19, 9, {candidate("Firefox", 3, SafeToQuit::yes)}, 10, "Firefox"},
        {"90 % of the machine", 120, 10, {candidate("Firefox", 9, SafeToQuit::yes)}, std::nullopt, ""},
        {"just under 90 %", 120, 10, {candidate("Firefox", 8.99, SafeToQuit::saveFirst)}, 1068, "Firefox"},
        {"machine at 1 W", 120, 1, {candidate("Firefox", 0.3, SafeToQuit::yes)}, std::nullopt, ""},
        {"unsafe, system and headless apps are skipped", 120, 10,
         {candidate("Linux", 6, SafeToQuit::yes, AppGroup::Kind::macOS), candidate("Agent", 5, SafeToQuit::restarts),
          candidate("Daemon", 5, SafeToQuit::no), candidate("Headless", 5, SafeToQuit::yes, AppGroup::Kind::app,
                                                             std::nullopt),
          candidate("Editor", 3, SafeToQuit::yes)},
         51, "Editor"},
        {"no watts: the first candidate, so no tip", 120, 10,
         {candidate("A", std::nullopt, SafeToQuit::yes), candidate("B", std::nullopt, SafeToQuit::yes)}, std::nullopt,
         ""},
    };
    for (const Case& c : cases) {
        battery.minutesToEmpty = c.minutesLeft;
        const auto tip = batteryScreen::quitTip(battery, c.machineWatts, c.apps);
        // Checked first, since the block below reads c.minutes whenever there is a tip.
        ASSERT_EQ(tip.has_value(), c.minutes.has_value()) << c.name;
        if (tip) {
            EXPECT_EQ(tip->minutes, *c.minutes) << c.name;
            EXPECT_EQ(tip->group->name, c.chosen) << c.name;
        }
    }
    // The loop left the last case's value in the shared battery, so the estimate is set again for
    // the text checks.
    battery.minutesToEmpty = 120;
    const std::vector<AppGroup> apps = {candidate("Firefox ESR", 3, SafeToQuit::saveFirst)};
    const auto tip = batteryScreen::quitTip(battery, 10.0, apps);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->title, "Quit Firefox ESR to get about 51 minutes back.");
    EXPECT_EQ(tip->detail, "Save your work in Firefox ESR first.");
    EXPECT_EQ(tip->button, "Quit Firefox ESR");
    // Plugged in, or on battery without an estimate: no tip.
    EXPECT_FALSE(batteryScreen::quitTip(pluggedIn(50, false), 10.0, apps));
    EXPECT_FALSE(batteryScreen::quitTip(onBattery(50), 10.0, apps));
    // The same battery and apps gave a tip above, so the absent machine reading alone removes it.
    EXPECT_FALSE(batteryScreen::quitTip(battery, std::nullopt, apps));
}

// Needs at least one pid, as the first becomes part of the id. That keeps two groups of the same
// name apart: id:Twin20 and id:Twin21.
AppGroup holder(std::string name, std::vector<std::int32_t> pids, AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup group;
    group.id = "id:" + name + std::to_string(pids.front());
    group.name = std::move(name);
    group.kind = kind;
    for (std::int32_t pid : pids) {
        ProcessSample process;
        process.pid = pid;
        group.processes.push_back(process);
    }
    return group;
}

TEST(BatteryScreenContent, AwakeRowsOnePerAppThenTheSystem)
{
    const std::vector<AppGroup> apps = {holder("Player", {10, 11}), holder("Twin", {20}), holder("Twin", {21}),
                                        holder("Linux", {1}, AppGroup::Kind::macOS),
                                        holder("Updates", {2}, AppGroup::Kind::subsystem)};
    // Two holds of one app become one row with the first hold's reason, and so do the two groups
    // named Twin despite their different ids. Pid 999 belongs to no group and is dropped. The hold
    // of pid 1 only says that the display is on, so the system row comes from pid 2, whose group
    // is a subsystem.
    const std::vector<AssertionsReader::Hold> holds = {
        {10, "PreventUserIdleDisplaySleep", "Playing video"},
        {11, "PreventSystemSleep", "Downloading"},
        {20, "PreventSystemSleep", ""},
        {21, "PreventSystemSleep", "com.apple.other"},
        {1, "PreventUserIdleDisplaySleep", "the display is on"},
        {999, "PreventSystemSleep", "not in any group"},
        {2, "PreventSystemSleep", "Installing updates"},
    };
    const auto rows = batteryScreen::awakeRows(holds, apps);
    // The rows are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Player");
    EXPECT_EQ(rows[0].reason, "Playing video");
    // Only the first of this app's two holds concerns the display.
    EXPECT_TRUE(rows[0].keepsDisplay);
    EXPECT_EQ(batteryScreen::awakeWord(rows[0]), "Screen stays on");
    EXPECT_EQ(rows[1].name, "Twin");
    // Neither hold's own reason is shown for Twin; the row carries a general sentence instead.
    EXPECT_EQ(rows[1].reason, "Asked macOS not to sleep");
    EXPECT_EQ(batteryScreen::awakeWord(rows[1]), "Mac stays awake");
    EXPECT_EQ(rows[2].name, "macOS");
    EXPECT_EQ(rows[2].reason, "Finishing background work of its own");
    // The system row stands for no single app, so its group is null and callers must check before
    // using it.
    EXPECT_EQ(rows[2].group, nullptr);
    // Only a "display is on" system hold: no system row.
    EXPECT_TRUE(batteryScreen::awakeRows({{1, "PreventUserIdleDisplaySleep", "the display is on"}}, apps).empty());
}

TEST(BatteryScreenContent, SessionHoldsWithoutAProcessFindTheirAppByItsId)
{
    // The last group gets no bundleID, so only its name can match a hold.
    std::vector<AppGroup> apps = {holder("Videos", {30}), holder("Firefox ESR", {40}), holder("Okular", {50})};
    apps[0].bundleID = "org.gnome.Totem";
    apps[1].bundleID = "firefox-esr";
    // Pid 0 marks a hold without a process, which is matched by the id in the fourth field. Upper
    // case and a .desktop ending don't matter, so Firefox-ESR.desktop finds firefox-esr, and
    // okular finds the group named Okular. An id that fits no listed app gives no row.
    const std::vector<AssertionsReader::Hold> holds = {
        {0, "PreventUserIdleDisplaySleep", "Playing a video", "org.gnome.Totem"},
        {0, "PreventSystemSleep", "Downloading", "Firefox-ESR.desktop"},
        {0, "PreventSystemSleep", "Presenting", "okular"},
        {0, "PreventSystemSleep", "Gone", "org.example.Closed"},
        {0, "PreventSystemSleep", "No name at all", ""},
    };
    const auto rows = batteryScreen::awakeRows(holds, apps);
    // Two of the five holds find no app and are left out rather than counted for the system.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Videos");
    EXPECT_EQ(rows[0].reason, "Playing a video");
    EXPECT_TRUE(rows[0].keepsDisplay);
    EXPECT_EQ(rows[1].name, "Firefox ESR");
    EXPECT_EQ(rows[1].reason, "Downloading");
    EXPECT_EQ(rows[2].name, "Okular");
    // A hold whose process is known but not listed is not put on an app by its name.
    EXPECT_TRUE(batteryScreen::awakeRows({{999, "PreventSystemSleep", "x", "okular"}}, apps).empty());
}

} // namespace
} // namespace quorvel
