// The overview's texts: freshness subtitle, verdict buttons and captions, top-apps captions and shares, and
// which of today's events stand in "Earlier today".

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Screens/Overview/EarlierTodayCards.hpp"
#include "QuorvelApp/Screens/Overview/OverviewSubtitle.hpp"
#include "QuorvelApp/Screens/Overview/TopAppsTexts.hpp"
#include "QuorvelApp/Screens/Overview/VerdictBlockContent.hpp"
#include "QuorvelApp/Design/WholeNumber.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

// Plain values go into the overview's text functions and the exact wording, button lists and event
// choices come out, with no widget or model involved. Many inputs sit just on either side of a
// limit, because a text often switches on the raw value while it prints the rounded one. Small
// builders make the findings and verdicts, so a case states only what matters to it. Whole-number
// conversion is tested here too, including readings that are not finite.
TEST(OverviewSubtitle, SaysHowFreshTheReadingIs)
{
    // Without data the age is ignored. With data, anything under 15 seconds is "just now". Older
    // ages are cut to whole seconds, so 61.7 gives 61, and they stay in seconds past a minute.
    EXPECT_EQ(overviewSubtitle::text(false, 3), "Taking a first look…");
    EXPECT_EQ(overviewSubtitle::text(true, 14.9), "Updated just now");
    EXPECT_EQ(overviewSubtitle::text(true, -30), "Updated just now"); // a clock set back
    EXPECT_EQ(overviewSubtitle::text(true, 15), "Updated 15 seconds ago");
    EXPECT_EQ(overviewSubtitle::text(true, 61.7), "Updated 61 seconds ago");
    EXPECT_EQ(overviewSubtitle::text(true, std::nan("")), "Updated just now");
}

TEST(WholeNumber, NonFiniteReadingsCountAsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go away from zero on both sides, so -2.5 gives -3 and not -2.
    EXPECT_EQ(wholeNumber::rounded(2.5), 3);
    EXPECT_EQ(wholeNumber::rounded(-2.5), -3);
    EXPECT_EQ(wholeNumber::truncated(61.7), 61);
    // Converting a NaN or an infinity straight to an integer is undefined in C++, so these must be
    // caught before the cast.
    for (double odd : {std::nan(""), inf, -inf}) {
        EXPECT_EQ(wholeNumber::rounded(odd), 0);
        EXPECT_EQ(wholeNumber::truncated(odd), 0);
    }
    EXPECT_GT(wholeNumber::rounded(1e300), 0); // huge but finite: clamped, no overflow
}

// The two flags decide which buttons are possible: `group` gives the finding an app to show, and
// `action` gives it a fix titled "Quit Firefox". The rule then picks the page to open.
Finding finding(RuleID rule, bool group, bool action, std::optional<std::string> note = std::nullopt,
                std::optional<SafeToQuit> safety = std::nullopt)
{
    Finding made;
    made.rule = rule;
    if (group)
        made.groupID = "app:/usr/share/applications/firefox-esr.desktop";
    if (action)
        made.action = FixAction{FixAction::QuitApp{"app:x", 42}, "Quit Firefox", std::nullopt};
    made.safetyNote = note;
    made.safety = safety;
    return made;
}

Verdict verdictWith(std::optional<Finding> primary, HealthState state = HealthState::needsLook)
{
    Verdict verdict;
    verdict.state = state;
    verdict.primary = std::move(primary);
    return verdict;
}

TEST(VerdictBlock, ButtonsFollowThePrimaryFinding)
{
    using T = VerdictButton::Target;
    struct Case {
        const char* name;
        std::optional<Finding> primary;
        std::vector<VerdictButton> expected;
    };
    // The fix comes first when there is one. A CPU or memory finding adds Show in Apps, but only
    // with a group; heat and battery open their own page even when a group is set. The flag is
    // true for a fix, and for Show in Apps when no fix stands before it; the history, heat and
    // battery buttons keep it false.
    const std::vector<Case> cases{
        {"no finding", std::nullopt, {{"See Today's History", false, T::history}}},
        {"cpu with quit", finding(RuleID::cpuCulprit, true, true),
         {{"Quit Firefox", true, T::fix}, {"Show in Apps", false, T::showInApps}}},
        {"memory, no action", finding(RuleID::memoryPressure, true, false), {{"Show in Apps", true, T::showInApps}}},
        {"cpu without group", finding(RuleID::cpuCulprit, false, true), {{"Quit Firefox", true, T::fix}}},
        {"heat without group", finding(RuleID::heat, false, false), {{"Open Heat & Fans", false, T::heat}}},
        {"heat with group and fix", finding(RuleID::heat, true, true),
         {{"Quit Firefox", true, T::fix}, {"Open Heat & Fans", false, T::heat}}},
        {"battery", finding(RuleID::batteryDrain, true, false), {{"Open Battery", false, T::battery}}},
        {"disk", finding(RuleID::diskSpace, false, true), {{"Quit Firefox", true, T::fix}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdictBlock::buttons(verdictWith(c.primary)), c.expected) << c.name;
}

TEST(VerdictBlock, CaptionIsTheSafetyNoteOrAReassurance)
{
    // The starting verdict has no primary finding, so its caption depends only on whether data has
    // arrived, and its single button is the one for a verdict without a finding.
    const Verdict& starting = Verdict::starting();
    EXPECT_EQ(verdictBlock::caption(starting, false).text, "Reading your apps, memory, temperature and battery.");
    EXPECT_EQ(verdictBlock::caption(starting, true).text, "Quorvel will tell you if anything changes.");
    EXPECT_EQ(verdictBlock::tone(starting.state), Tone::ok);
    EXPECT_EQ(verdictBlock::buttons(starting).size(), 1u);

    const VerdictCaption note =
        verdictBlock::caption(verdictWith(finding(RuleID::cpuCulprit, true, true, "Save first.", SafeToQuit::saveFirst)), true);
    EXPECT_EQ(note, (VerdictCaption{VerdictCaption::Kind::safetyNote, "Save first.", SafeToQuit::saveFirst}));
    // A finding without a note gets no caption at all. The reassurance would contradict a verdict
    // that has just named a problem.
    EXPECT_EQ(verdictBlock::caption(verdictWith(finding(RuleID::heat, false, false)), true).kind,
              VerdictCaption::Kind::none);
    EXPECT_EQ(verdictBlock::tone(HealthState::actNow), Tone::bad);
    EXPECT_EQ(verdictBlock::tone(HealthState::needsLook), Tone::warn);
}

TEST(TopApps, CaptionAndHelpExplainTheUnlistedCPU)
{
    struct Case {
        double gap;
        bool hasData;
        const char* caption;
        const char* help;
    };
    const char* shortCaption = "Share of your whole Mac";
    const char* plainHelp = "Each app's share of all the CPU in your Mac.";
    // The caption compares the raw gap with 20: 19.6 keeps the short form although the help
    // already says 20%. The help starts naming the gap somewhere between 9.7 and 14.6, and does so
    // even without data, while the caption stays short until data is there.
    const std::vector<Case> cases{
        {9.7, true, shortCaption, plainHelp},
        {14.6, true, shortCaption, "About 15% more is used by processes that start and finish too quickly to list."},
        {19.6, true, shortCaption, "About 20% more is used by processes that start and finish too quickly to list."},
        {20, true, "Share of your whole Mac. About 20% more is from short-lived tasks.",
         "About 20% more is used by processes that start and finish too quickly to list."},
        {35, false, shortCaption, "About 35% more is used by processes that start and finish too quickly to list."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(topApps::caption(c.gap, c.hasData), c.caption) << c.gap;
        EXPECT_EQ(topApps::help(c.gap), c.help) << c.gap;
    }
}

TEST(TopApps, SharesUnderOnePercentKeepOneDecimal)
{
    EXPECT_EQ(topApps::share(0.44), "0.4%");
    // The choice of format is made before rounding: 0.96 is under 1, so it keeps its decimal and
    // reads 1.0%, while exactly 1 reads 1%.
    EXPECT_EQ(topApps::share(0.96), "1.0%");
    EXPECT_EQ(topApps::share(1), "1%");
    EXPECT_EQ(topApps::share(9.7), "10%");
    AppGroup group;
    group.name = "Firefox";
    group.doing = "Busy in 3 tabs";
    group.cpuShare = 46.5;
    // The spoken label rounds to a whole percent, 46.5 to 47, and puts what the app is doing
    // between its name and its share.
    EXPECT_EQ(topApps::accessibilityLabel(group), "Firefox, Busy in 3 tabs, 47 percent of your Mac");
}

TEST(EarlierToday, ShowsTheLastThreeEventsOldestOnTheLeft)
{
    std::vector<VerdictEvent> events;
    // Events are built oldest first, and the cards keep that order: of five, numbers 3, 4 and 5
    // remain. A shorter list comes back whole.
    for (int i = 1; i <= 5; ++i)
        events.push_back(VerdictEvent::make(1000.0 * i, VerdictEvent::Kind::started, std::nullopt, std::nullopt,
                                            "event " + std::to_string(i), ""));
    EXPECT_TRUE(earlierToday::cards({}).empty());
    EXPECT_EQ(earlierToday::cards({events[0]}), std::vector<VerdictEvent>{events[0]});
    EXPECT_EQ(earlierToday::cards(events), (std::vector<VerdictEvent>{events[2], events[3], events[4]}));
    // This moment falls in the year searched for below in every time zone, so a date slipping into
    // the text would be noticed. The expected sentence calls the same clock function because the
    // wording of a time depends on the machine's settings.
    const double started = 1'800'000'000;
    EXPECT_EQ(earlierToday::nothingToReport(started),
              "Nothing to report since Quorvel started watching at " + clockTime::shortTime(started) + ".");
    // A time of day only, never a date.
    EXPECT_EQ(clockTime::shortTime(started).find("2027"), std::string::npos);
    EXPECT_FALSE(clockTime::shortTime(started).empty());
}

} // namespace
} // namespace quorvel
