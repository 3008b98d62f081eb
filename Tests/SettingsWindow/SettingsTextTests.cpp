/*
 * Checks the wording and flags behind the settings screens by calling SettingsText with plain
 * values and comparing the result, for the most part as exact text. The helper's state, the home
 * folder, the time zone and the recorded sizes all go in as arguments, so the expected strings do
 * not depend on the machine that runs the tests. The tests share no state and can run in any
 * order. A change of wording in the app has to be matched here.
 */
#include "QuorvelApp/Settings/SettingsText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

using Kind = HelperClient::State::Kind;

TEST(SettingsText, PeriodTitlesDropTheFraction)
{
    EXPECT_EQ(SettingsText::seconds(7), "7 seconds");
    EXPECT_EQ(SettingsText::seconds(2.5), "2 seconds");
    EXPECT_EQ(SettingsText::seconds(10), "10 seconds");
    // NaN, infinity and 1e300 fit no integer type, and C++ leaves such a cast undefined, so they
    // must be caught before the fraction is cut. All three fall back to 2 seconds.
    EXPECT_EQ(SettingsText::seconds(std::nan("")), "2 seconds");
    EXPECT_EQ(SettingsText::seconds(std::numeric_limits<double>::infinity()), "2 seconds");
    EXPECT_EQ(SettingsText::seconds(1e300), "2 seconds");
}

TEST(SettingsText, HelperPageShowsOneActionPerState)
{
    struct Case {
        HelperClient::State state;
        std::string title, caption, button;
        // remove is compared only when the status shows a repair row, so its value in the
        // not-installed case has no effect. The running case expects false because its main button
        // already removes the helper.
        bool repairRow, remove;
    };
    const Case cases[] = {
        {{Kind::notInstalled, ""}, "Not installed", "Every screen works without it.", "Install Helper", false, true},
        {HelperClient::State::running("1.1"), "Running · version 1.1", "macOS's own processes now show exact numbers.",
         "Remove Helper", true, false},
        {{Kind::needsApproval, ""}, "Waiting for your OK", "Turn Quorvel on in Login Items & Extensions, then come back.",
         "Open Login Items", true, true},
        {HelperClient::State::broken("macOS can't find the helper."), "Not answering", "macOS can't find the helper.",
         "Repair Helper", true, true},
        {{Kind::outdated, ""}, "Needs an update", "It was installed by an older Quorvel.", "Repair Helper", true, true},
    };
    for (const Case& c : cases) {
        const SettingsText::HelperStatus status = SettingsText::helperStatus(c.state);
        EXPECT_EQ(status.title, c.title);
        EXPECT_EQ(status.caption, c.caption);
        EXPECT_EQ(status.button, c.button);
        EXPECT_EQ(status.showsRepairRow, c.repairRow) << c.title;
        if (status.showsRepairRow) {
            EXPECT_EQ(status.repairRowHasRemove, c.remove) << c.title;
        }
        // Derived from the state instead of the table: the button is primary in each state but
        // running, where it would remove the helper.
        EXPECT_EQ(status.primary, c.state.kind != Kind::running);
    }
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this phrase.
    EXPECT_EQ(SettingsText::helperStatus(HelperClient::State::running("1")).closing.rfind("It runs only while", 0), 0u);
    EXPECT_EQ(SettingsText::helperStatus({Kind::broken, "x"}).closing,
              "You'll approve it in System Settings › General › Login Items & Extensions.");
}

TEST(SettingsText, PrivacyHelperRowByState)
{
    EXPECT_EQ(SettingsText::helperCaption(HelperClient::State::running("2.0")), "Installed · version 2.0 · only reads");
    EXPECT_EQ(SettingsText::helperWord(HelperClient::State::running("2.0")), "On");
    EXPECT_EQ(SettingsText::helperCaption({Kind::needsApproval, ""}), "Waiting for you to allow it in Login Items");
    // These three states read the same on the privacy row. The detail "x" must not show up here,
    // although the helper page uses a broken state's detail as its caption.
    for (Kind kind : {Kind::notInstalled, Kind::broken, Kind::outdated}) {
        EXPECT_EQ(SettingsText::helperCaption({kind, "x"}), "Not installed. Quorvel works without it.");
        EXPECT_EQ(SettingsText::helperWord({kind, "x"}), "Off");
    }
}

TEST(SettingsText, OwnCostSettlesForTheFirstMinute)
{
    // 48 shifted left by 20 is 50,331,648 bytes. Expecting "48 MB" therefore fixes the unit at
    // 1,048,576 bytes; with decimal megabytes the text would say 50.
    const std::uint64_t footprint = 48ull << 20;
    EXPECT_EQ(SettingsText::ownCost(59, 3.14, footprint), "Just opened, so still settling · 48 MB of its own memory");
    EXPECT_EQ(SettingsText::ownCost(60, 3.14, footprint), "3.1% of one core over the last minute · 48 MB of its own memory");
    // The limit is tested on the unrounded age. 59.999 would round to 60, yet it must still count
    // as settling, while exactly 60 gives the measured share, cut to one decimal (3.14 becomes
    // 3.1).
    EXPECT_EQ(SettingsText::ownCost(59.999, 0, footprint).rfind("Just opened", 0), 0u);
}

TEST(SettingsText, HistoryCaptionStartsAtTheOldestRecordedMoment)
{
    // A date needs both the flag and an oldest moment; if either is absent the size is ignored
    // too. The zone matters in the last case: 1,700,000,000 is 22:13 UTC on Tuesday, so a zone two
    // hours ahead would already say Wednesday.
    EXPECT_EQ(SettingsText::historyCaption(false, 1.7e9, 1000, "UTC"), "Nothing recorded yet");
    EXPECT_EQ(SettingsText::historyCaption(true, std::nullopt, 5'000'000, "UTC"), "Nothing recorded yet");
    // 2023-11-14 is a Tuesday; an hour row that old counts, not only the week of minutes.
    EXPECT_EQ(SettingsText::historyCaption(true, 1'700'000'000, 12'300'000, "UTC"), "12 MB · since Tuesday, Nov 14");
}

TEST(SettingsText, HomeBecomesTildeOnlyAsALeadingFolder)
{
    struct Case {
        std::string path, home, shown;
    };
    // The match has to end at a folder boundary: /home/anna starts with the letters of /home/ann
    // but stays whole. A trailing slash on the home folder makes no difference, and a home of "/"
    // or "" shortens nothing.
    const Case cases[] = {
        {"/home/ann/.cursor/mcp.json", "/home/ann", "~/.cursor/mcp.json"},
        {"/home/ann/.cursor/mcp.json", "/home/ann/", "~/.cursor/mcp.json"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/anna/.codex/config.toml", "/home/ann", "/home/anna/.codex/config.toml"},
        {"/srv/home/ann/x", "/home/ann", "/srv/home/ann/x"},
        {"/data/home/ann/x/home/ann/y", "/home/ann", "/data/home/ann/x/home/ann/y"},
        {"/etc/x", "/", "/etc/x"},
        {"/etc/x", "", "/etc/x"},
        {"", "/home/ann", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsText::tildePath(c.path, c.home), c.shown) << c.path << " under " << c.home;
}

TEST(SettingsText, TerminalPreviewLineRules)
{
    // No text at all means the preview is still being read, which differs from text that has
    // arrived with few lines.
    const auto none = SettingsText::terminalLines(std::nullopt, std::nullopt);
    EXPECT_TRUE(none.reading);
    EXPECT_FALSE(none.headline);
    EXPECT_TRUE(none.status.empty());
    EXPECT_TRUE(none.why.empty());

    const auto one = SettingsText::terminalLines("All good. Nothing needs you.", "Only line");
    ASSERT_TRUE(one.headline);
    EXPECT_EQ(one.headline->first, "All good.");
    // The first line is split just after its first full stop. The second half keeps its leading
    // space, so joining both halves gives the line back.
    EXPECT_EQ(one.headline->second, " Nothing needs you.");
    EXPECT_TRUE(one.status.empty());
    EXPECT_FALSE(one.reading);

    const auto five = SettingsText::terminalLines("Needs a look. Memory is tight.\n\nDetail\nReadings\nFourth\nFifth",
                                                  "W1\n\nW2\nW3\nW4");
    ASSERT_TRUE(five.headline);
    EXPECT_EQ(five.headline->first, "Needs a look.");
    // Blank lines are dropped before counting. After the headline only two status lines are kept,
    // so Fourth and Fifth are cut, and the reasons stop at three.
    EXPECT_EQ(five.status, (std::vector<std::string>{"Detail", "Readings"}));
    EXPECT_EQ(five.why, (std::vector<std::string>{"W1", "W2", "W3"}));

    // Without a full stop there is no headline, and the first line is not moved down into the
    // status lines.
    const auto noStop = SettingsText::terminalLines("No full stop here\nSecond", "");
    EXPECT_FALSE(noStop.headline);
    EXPECT_EQ(noStop.status, (std::vector<std::string>{"Second"}));
    EXPECT_TRUE(noStop.why.empty());
}

TEST(SettingsText, RulesOnCountsOnlyTheRulesTheAlertsScreenOffers)
{
    // Switching on each default rule makes the expected count equal the list's size, so adding an
    // ordinary rule to the defaults does not break this test.
    std::vector<AlertRule> rules = AlertRule::defaults();
    for (AlertRule& rule : rules)
        rule.enabled = true;
    const std::string allOn = SettingsText::rulesOn(rules, true);
    EXPECT_EQ(allOn, std::to_string(rules.size()) + " rules are on");
    // Without its feature switch the "stops responding" rule is not offered, so it does not count.
    EXPECT_EQ(SettingsText::rulesOn(rules, false), std::to_string(rules.size() - 1) + " rules are on");
    for (AlertRule& rule : rules)
        rule.enabled = false;
    EXPECT_EQ(SettingsText::rulesOn(rules, true), "0 rules are on");
}

} // namespace
} // namespace quorvel
