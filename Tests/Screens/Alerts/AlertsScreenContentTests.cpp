/*
 * Checks the functions that turn alerts, rules and the Focus state into what the Alerts screen
 * says, calling them with plain values and building no screen. sentence() is the centre of the
 * rule tests: it splits a rule's wording into text and menus, and those menus are then passed to
 * menuTitle(), itemTitles() and choosing(). Availability and Focus work in two steps, where the
 * result of isAvailable() or authorization() is handed to the functions that decide on switches,
 * notes and buttons. Dates are judged against a fixed UTC calendar, so the day boundaries don't
 * move with the machine's time zone.
 */
#include "QuorvelApp/Screens/Alerts/AlertsScreenContent.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

using namespace alertsScreen;

// The detail is fixed because the caption cases repeat it word for word. Each event gets its own
// random id.
AlertEvent alertAt(double at, bool isRead = false, std::optional<std::string> answer = std::nullopt)
{
    AlertEvent event;
    event.id = Uuid::random();
    event.at = at;
    event.detail = "372% of one core for 2 minutes.";
    event.isRead = isRead;
    event.answer = std::move(answer);
    return event;
}

TEST(AlertsScreenContent, SubtitleCountsTheUnread)
{
    EXPECT_EQ(subtitle(0), "Nothing new");
    EXPECT_EQ(subtitle(1), "1 new");
    EXPECT_EQ(subtitle(42), "42 new");
}

// The log is in time order with the newest last, while the list shown is turned round. Times 1000
// to 1049 give 1049 first and 1042 eighth; a log of three gives three, and an empty one gives
// none.
TEST(AlertsScreenContent, RecentIsTheEightNewestNewestFirst)
{
    std::vector<AlertEvent> log;
    for (int i = 0; i < 50; ++i)
        log.push_back(alertAt(1000 + i));
    std::vector<AlertEvent> shown = recent(log);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.front().at, 1049);
    EXPECT_EQ(shown.back().at, 1042);
    EXPECT_EQ(recent(std::vector<AlertEvent>(log.begin(), log.begin() + 3)).size(), 3u);
    EXPECT_TRUE(recent({}).empty());
}

// Only "quit" and "ignore" add words. An answer the screen doesn't know, such as "later", leaves
// the detail as it is instead of showing the raw value.
TEST(AlertsScreenContent, CaptionAddsWhatTheAnswerWas)
{
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::string want;
    };
    const std::vector<Case> cases{
        {"no answer", std::nullopt, "372% of one core for 2 minutes."},
        {"quit", "quit", "372% of one core for 2 minutes. \u00B7 you dealt with it"},
        {"ignore", "ignore", "372% of one core for 2 minutes. \u00B7 ignored"},
        {"another answer", "later", "372% of one core for 2 minutes."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caption(alertAt(0, true, c.answer)), c.want) << c.name;
}

// Kinds go by calendar day, not by hours passed. Midnight itself is today and one second earlier
// is yesterday; yesterday starts exactly 86400 seconds before midnight, so 86401 already falls to
// the weekday. A date after today also gets its weekday.
TEST(AlertsScreenContent, WhenNamesTodayByTimeYesterdayByWordElseTheWeekday)
{
    FixedOffsetCalendar utc(0);
    const double now = 1'800'000'000; // 2027-01-15 08:00 UTC, a Friday
    const double midnight = 1'799'971'200;
    struct Case {
        const char* name;
        double date;
        WhenKind want;
    };
    const std::vector<Case> cases{
        {"a minute ago", now - 60, WhenKind::time},
        {"just after midnight", midnight, WhenKind::time},
        {"just before midnight", midnight - 1, WhenKind::yesterday},
        {"yesterday morning", midnight - 86400, WhenKind::yesterday},
        {"the day before", midnight - 86401, WhenKind::weekday},
        {"three days ago", now - 3 * 86400, WhenKind::weekday},
        {"tomorrow (a clock set back)", midnight + 86400, WhenKind::weekday},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whenKind(c.date, now, utc), c.want) << c.name;
    // Compared with the clock functions' own output and not with fixed text, so the check holds
    // whatever form they give a time or weekday.
    EXPECT_EQ(when(now - 3 * 86400, now, utc), clockTime::weekday(now - 3 * 86400));
    EXPECT_EQ(when(now - 60, now, utc), clockTime::shortTime(now - 60));
    EXPECT_EQ(when(midnight - 1, now, utc), "Yesterday");
}

// Seconds are divided by 60 and cut, not rounded: 119 gives 1, and anything under a minute gives
// 0.
TEST(AlertsScreenContent, MinutesDropTheFraction)
{
    EXPECT_EQ(minutes(120), "2 min");
    EXPECT_EQ(minutes(119), "1 min");
    EXPECT_EQ(minutes(600), "10 min");
    EXPECT_EQ(minutes(59), "0 min");
}

// A rule with no stored value shows the screen's fallback, such as 50% and 2 min for CPU. Stored
// values are cut to whole numbers, so 99.9 reads as 99%. NaN and 1e300 fit no integer, and
// converting them would be undefined behaviour, so the menu shows a dash in place of the number.
TEST(AlertsScreenContent, MenuTitlesShowTheStoredValueElseTheScreensFallback)
{
    // The fallbacks are the screen's own and differ from the rule defaults.
    const AlertRule bare{AlertRule::ID::cpuApp, true, std::nullopt, std::nullopt};
    struct Case {
        AlertRule::ID id;
        std::optional<double> threshold;
        std::vector<std::string> titles; // of the sentence's menus, in order
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {AlertRule::ID::cpuApp, std::nullopt, {"50%", "2 min"}},
        {AlertRule::ID::cpuApp, 80.0, {"80%", "2 min"}},
        {AlertRule::ID::cpuApp, 99.9, {"99%", "2 min"}},
        {AlertRule::ID::heat, std::nullopt, {"85\u00B0"}},
        {AlertRule::ID::heat, 95.0, {"95\u00B0"}},
        {AlertRule::ID::batteryDrain, std::nullopt, {"10%"}},
        {AlertRule::ID::batteryDrain, 15.0, {"15%"}},
        {AlertRule::ID::diskFree, std::nullopt, {"5 GB"}},
        {AlertRule::ID::diskFree, 20.0, {"20 GB"}},
        {AlertRule::ID::diskFree, nan, {"\u2013 GB"}},
        {AlertRule::ID::diskFree, 1e300, {"\u2013 GB"}},
        {AlertRule::ID::memoryRed, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        AlertRule rule{c.id, true, c.threshold, std::nullopt};
        std::vector<std::string> titles;
        for (const SentencePart& part : sentence(c.id))
            if (part.menu)
                titles.push_back(menuTitle(rule, *part.menu));
        EXPECT_EQ(titles, c.titles) << rawValue(c.id) << " " << c.threshold.value_or(-1);
    }
    // The CPU sentence alternates text and menu, so index 1 is the threshold and index 3 the
    // duration. Durations are stored in seconds: 300 reads as "5 min".
    const RuleMenu duration = *sentence(AlertRule::ID::cpuApp)[3].menu;
    AlertRule stored = bare;
    stored.duration = 300;
    EXPECT_EQ(menuTitle(stored, duration), "5 min");
}

// The CPU values are shares of one core, which is why they go past 100%.
TEST(AlertsScreenContent, MenusOfferTheirValuesInOrder)
{
    auto titlesOf = [](AlertRule::ID id, std::size_t part) { return itemTitles(*sentence(id)[part].menu); };
    EXPECT_EQ(titlesOf(AlertRule::ID::cpuApp, 1), (std::vector<std::string>{"50%", "80%", "100%", "200%", "400%"}));
    EXPECT_EQ(titlesOf(AlertRule::ID::cpuApp, 3),
              (std::vector<std::string>{"1 min", "2 min", "5 min", "10 min"}));
    EXPECT_EQ(titlesOf(AlertRule::ID::heat, 1),
              (std::vector<std::string>{"85\u00B0", "90\u00B0", "95\u00B0", "100\u00B0"}));
    EXPECT_EQ(titlesOf(AlertRule::ID::batteryDrain, 1),
              (std::vector<std::string>{"10%", "15%", "20%", "25%", "30%"}));
    EXPECT_EQ(titlesOf(AlertRule::ID::diskFree, 1),
              (std::vector<std::string>{"5 GB", "10 GB", "20 GB", "50 GB", "100 GB"}));
}

// The menu itself knows which field it sets: 400 goes into the threshold, 600 seconds into the
// duration. The rule starts switched off with both fields empty, so a choice that enabled it or
// filled the other field would show up.
TEST(AlertsScreenContent, ChoosingAValueChangesOnlyItsField)
{
    const AlertRule off{AlertRule::ID::cpuApp, false, std::nullopt, std::nullopt};
    const std::vector<SentencePart> parts = sentence(AlertRule::ID::cpuApp);
    EXPECT_EQ(choosing(off, *parts[1].menu, 400), (AlertRule{AlertRule::ID::cpuApp, false, 400.0, std::nullopt}));
    EXPECT_EQ(choosing(off, *parts[3].menu, 600), (AlertRule{AlertRule::ID::cpuApp, false, std::nullopt, 600.0}));
}

TEST(AlertsScreenContent, SentencesAndLabels)
{
    // Puts a single space between parts and "[menu]" where a menu stands, so the expected text
    // also fixes the order of the parts and that they carry no spaces of their own.
    auto words = [](AlertRule::ID id) {
        std::string joined;
        for (const SentencePart& part : sentence(id))
            joined += (joined.empty() ? "" : " ") + (part.menu ? std::string("[menu]") : part.text);
        return joined;
    };
    EXPECT_EQ(words(AlertRule::ID::cpuApp), "An app uses more than [menu] of a core for [menu]");
    EXPECT_EQ(words(AlertRule::ID::batteryDrain), "Battery drains faster than [menu] an hour");
    EXPECT_EQ(words(AlertRule::ID::actNow), "Your Mac needs you right now");
    EXPECT_EQ(label(AlertRule::ID::cpuApp), "An app uses a lot of CPU");
    EXPECT_EQ(label(AlertRule::ID::unsignedStart), "An unsigned process starts");
    EXPECT_EQ(label(AlertRule::ID::actNow), "Your Mac needs you");
}

// The flag matters to the hung rule alone; heat stays available with it off. When hung is
// unavailable its switch shows off even though the rule is still enabled, and a note appears. The
// stored choice is left alone, so it shows again once the flag is on.
TEST(AlertsScreenContent, OnlyTheHungRuleWaitsForItsSwitch)
{
    struct Case {
        AlertRule::ID id;
        bool flag;
        bool enabled;
        bool available, shownOn, note;
    };
    const std::vector<Case> cases{
        {AlertRule::ID::hung, false, true, false, false, true},
        {AlertRule::ID::hung, true, true, true, true, false},
        {AlertRule::ID::hung, true, false, true, false, false},
        {AlertRule::ID::heat, false, true, true, true, false},
        {AlertRule::ID::diskFree, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        const bool available = isAvailable(c.id, c.flag);
        EXPECT_EQ(available, c.available) << rawValue(c.id) << c.flag;
        EXPECT_EQ(switchShowsOn(AlertRule{c.id, c.enabled, std::nullopt, std::nullopt}, available), c.shownOn)
            << rawValue(c.id) << c.flag;
        EXPECT_EQ(unavailableNote(c.id, available).has_value(), c.note) << rawValue(c.id) << c.flag;
    }
}

// The note and the Allow button appear together, and only when pausing is on and the Focus state
// can't be read. Whether Focus is on or off makes no difference, since either answer means it was
// readable.
TEST(AlertsScreenContent, FocusNoteAndAllowFollowTheThreeStates)
{
    struct Case {
        const char* name;
        bool pause;
        FocusState state;
        bool note, allow;
    };
    const std::vector<Case> cases{
        {"on and readable", true, FocusState::on, false, false},
        {"off and readable", true, FocusState::off, false, false},
        {"unreadable", true, FocusState::unreadable, true, true},
        {"pausing off", false, FocusState::unreadable, false, false},
        {"pausing off, readable", false, FocusState::on, false, false},
    };
    for (const Case& c : cases) {
        const FocusAuthorization status = authorization(c.state);
        EXPECT_EQ(focusNote(c.pause, status).has_value(), c.note) << c.name;
        EXPECT_EQ(showsAllow(c.pause, status), c.allow) << c.name;
    }
}

} // namespace
} // namespace quorvel
