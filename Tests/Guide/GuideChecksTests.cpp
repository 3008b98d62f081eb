/*
 * Pins down the text checks a guide runs over its own entries, then holds the shipped guide file
 * to the same checks. Hand-built entries go into a ProcessGuide and the strings from problems()
 * are compared as whole lists, so wording, order and the absence of extra messages all count. The
 * last test loads the real JSON from the source tree and sends a few process names through
 * match().
 */
#include "GuideTestEntries.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::guideEntry;
using Problems = std::vector<std::string>;

TEST(GuideChecks, ReportsEachFaultOnceInEntryOrder)
{
    // The name "one" is held by capital, repeats and withFragment, yet only repeats is expected to
    // report it: the first holder stays silent, and so does the one told apart by a path fragment.
    // The name "two" stands twice inside one entry and is still reported, once.
    auto capital = guideEntry("Capital", {"one"});
    auto nothing = guideEntry("nothing");
    auto repeats = guideEntry("repeats", {"one", "two", "two"});
    auto withFragment = guideEntry("withfragment", {"one"}, {}, {"/opt/one/"});
    auto untidy = guideEntry("untidy", {"three"});
    // Three texts are cleared but "missing text" is expected once. The headline also breaks the
    // period rule, so this entry yields three messages with its category.
    untidy.headline = "";
    untidy.belongsTo = "";
    untidy.whatItDoes = "";
    untidy.category = "Core";
    auto duplicate = guideEntry("repeats", {}, {"com.example.repeats"});

    EXPECT_EQ(
        ProcessGuide(std::vector{capital, nothing, repeats, withFragment, untidy, duplicate}).problems(),
        (Problems{
            "Capital: id must be lowercase",
            "nothing: matches nothing",
            "repeats: name one is in two entries",
            "repeats: name two is in two entries",
            "untidy: the headline must end with a period",
            "untidy: missing text",
            "untidy: unknown category Core",
            "repeats: duplicate id",
        }));
    EXPECT_TRUE(ProcessGuide::empty()->problems().empty());
}

TEST(GuideChecks, BannedWordsCountWhereAWordBeginsWithThem)
{
    // A pointer to member lets one loop put the text into any plain string field. whyBusy is a
    // list and doing is optional, so neither fits this table; both are covered after the loop.
    struct Case {
        const char* label;
        std::string GuideEntry::*field;
        std::string text;
        Problems expected;
    };
    const std::vector<Case> cases{
        {"capital K in advice", &GuideEntry::advice, "Try Killing it.", {"e: uses \u201Ckill\u201D"}},
        {"inside a word", &GuideEntry::advice, "It takes skill.", {}},
        {"word boundary after punctuation",
         &GuideEntry::normal,
         "(junk) files",
         {"e: uses \u201Cjunk\u201D"}},
        {"two banned words, list order",
         &GuideEntry::quitEffect,
         "A virus, not a threat.",
         {"e: uses \u201Cthreat\u201D", "e: uses \u201Cvirus\u201D"}},
        {"name is not prose", &GuideEntry::displayName, "Malware Scanner", {}},
        {"owner is not prose", &GuideEntry::belongsTo, "Boost", {}},
    };
    for (const auto& c : cases) {
        auto entry = guideEntry("e", {"e"});
        entry.*c.field = c.text;
        EXPECT_EQ(ProcessGuide(std::vector{entry}).problems(), c.expected) << c.label;
    }

    // The phrase sits in the second reason, so the whole list has to be scanned, and it is
    // reported in lower case. "Killing time" in doing adds nothing to the expected list: that
    // field is not checked for banned words.
    auto whyBusy = guideEntry("e", {"e"});
    whyBusy.whyBusy = {"Fine.", "You asked it to free up RAM."};
    whyBusy.doing = "Killing time";
    EXPECT_EQ(ProcessGuide(std::vector{whyBusy}).problems(), Problems{"e: uses \u201Cfree up ram\u201D"});
}

TEST(ShippedGuide, LoadsWithoutProblemsAndKnowsCommonProcesses)
{
    std::string why;
    auto guide = ProcessGuide::load(
        std::filesystem::path(QUORVEL_SOURCE_DIR) / "Resources/ProcessGuide/processes.json", &why);
    ASSERT_TRUE(guide) << why;
    EXPECT_EQ(guide->problems(), Problems{});

    struct Lookup {
        const char* name;
        std::optional<std::string> path;
        const char* id;
    };
    for (const auto& [name, path, id] : std::vector<Lookup>{
             {"systemd-journald", "/usr/lib/systemd/systemd-journald", "systemd-journald"},
             {"kworker/0:1-events", std::nullopt, "kworker"},
             {"mds_stores", std::nullopt, "mds-stores"},
             {"pipewire", "/usr/bin/pipewire", "pipewire"},
             {"clangd", "/usr/bin/clangd", "clangd"},
         }) {
        // The third parameter also takes a callable, as the match tests show, so the absent bundle
        // ID is spelled out with its type.
        auto match = guide->match(name, path, std::optional<std::string>{}, {}, {});
        ASSERT_TRUE(match) << name;
        EXPECT_EQ(match->entry.id, id) << name;
    }
}

} // namespace
} // namespace quorvel
