/*
 * Pins down how match() chooses an entry and what it hands back. The steps run by process name,
 * own bundle ID, path fragment and then parent app, and the first that finds something decides; a
 * kernel thread without a path can also match by the part of its name before the slash. The result
 * carries a filled copy of the entry, the step that found it and, for a parent app, what it is
 * part of. One sample guide serves most tests.
 */
#include "GuideTestEntries.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::guideEntry;
using Via = GuideMatch::Via;
using Text = std::optional<std::string>;

// The order of entries is part of the test data, because ties go to the earlier one. Putting
// secondid ahead of firstid, for instance, would change which entry a shared bundle ID finds.
ProcessGuide sampleGuide()
{
    // The display name is a template but the owner is plain text, so the owner can stand in as
    // partOf when no app name is known.
    auto helper = guideEntry("apphelper", {}, {"com.example.suite"});
    helper.displayName = "{app} Helper";
    helper.belongsTo = "Example Suite";
    return ProcessGuide(std::vector<GuideEntry>{
        guideEntry("shared", {"worker"}),                         // 0
        guideEntry("sharedtool", {"worker"}, {}, {"/opt/tool/"}), // 1
        guideEntry("firstid", {}, {"com.example.same"}),          // 2
        guideEntry("secondid", {"second"}, {"com.example.same"}), // 3
        guideEntry("shortfrag", {}, {}, {"/frag8/x"}),            // 4: 8 characters
        guideEntry("longfrag", {}, {}, {"/a/long/fragment/20x"}), // 5: 20 characters
        guideEntry("equalone", {}, {}, {"/equal1/"}),             // 6
        guideEntry("equaltwo", {}, {}, {"/equal2/"}),             // 7
        guideEntry("emptyfrag", {}, {}, {""}),                    // 8
        helper,                                                   // 9
        guideEntry("kworker", {"kworker", "irq"}),                // 10
    });
}

struct MatchCase {
    const char* label;
    std::string name;
    Text path;
    Text bundleID;
    Text appBundleID;
    Text appName;
    Text expectedID; // none: no match
    // Not compared when expectedID is none, since the loop moves on first; the value in those rows
    // is filler.
    Via via;
    Text partOf;
};

TEST(ProcessGuideMatch, FourStepsInOrder)
{
    const auto guide = sampleGuide();
    // Two rows need tracing. "/frag8/x/a/long/fragment/20x" holds an 8-character and a
    // 20-character fragment, and the longer wins although its entry comes later. "/equal2/equal1/"
    // holds "/equal2/" at 0 and "/equal1/" at 7, both 8 characters long; equalone wins by entry
    // order, not by place in the path. The suite's bundle ID finds the same entry as own ID or as
    // parent app, but with a different via and partOf.
    const std::vector<MatchCase> cases{
        {"name, one of two, no path", "worker", {}, {}, {}, {}, "shared", Via::name, {}},
        {"name, second entry's fragment in path",
         "worker",
         "/opt/tool/worker",
         {},
         {},
         {},
         "sharedtool",
         Via::name,
         {}},
        {"name, no fragment in path", "worker", "/usr/bin/worker", {}, {}, {}, "shared", Via::name, {}},
        {"name beats bundle id and path",
         "second",
         "/a/long/fragment/20x",
         "com.example.same",
         {},
         {},
         "secondid",
         Via::name,
         {}},
        {"name is case-sensitive", "Worker", {}, {}, {}, {}, {}, Via::name, {}},
        {"bundle id: first entry wins", "x", {}, "com.example.same", {}, {}, "firstid", Via::bundleID, {}},
        {"bundle id beats path", "x", "/frag8/x", "com.example.same", {}, {}, "firstid", Via::bundleID, {}},
        {"longest fragment wins", "x", "/frag8/x/a/long/fragment/20x", {}, {}, {}, "longfrag", Via::path, {}},
        {"equal length: earlier entry", "x", "/equal2/equal1/", {}, {}, {}, "equalone", Via::path, {}},
        {"empty fragment never matches", "x", "/anything", {}, {}, {}, {}, Via::name, {}},
        {"parent app with name",
         "x",
         "/opt/x",
         {},
         "com.example.suite",
         "Maps",
         "apphelper",
         Via::parentApp,
         "Maps"},
        {"parent app without name",
         "x",
         {},
         {},
         "com.example.suite",
         {},
         "apphelper",
         Via::parentApp,
         "Example Suite"},
        {"own bundle id of the suite", "x", {}, "com.example.suite", {}, {}, "apphelper", Via::bundleID, {}},
        {"unknown app", "x", {}, {}, "com.example.other", "Other", {}, Via::name, {}},
        {"kernel thread by stem", "kworker/3:1H-kblockd", {}, {}, {}, {}, "kworker", Via::name, {}},
        {"irq thread by stem", "irq/35-nvme0q1", {}, {}, {}, {}, "kworker", Via::name, {}},
        {"no stem for a program with a path", "kworker/x", "/tmp/kworker", {}, {}, {}, {}, Via::name, {}},
    };
    for (const auto& c : cases) {
        auto match = guide.match(c.name, c.path, c.bundleID, c.appBundleID, c.appName);
        if (!c.expectedID) {
            EXPECT_FALSE(match) << c.label;
            continue;
        }
        // Stops the test here, since the lines below would otherwise read through an empty match.
        ASSERT_TRUE(match) << c.label;
        EXPECT_EQ(match->entry.id, *c.expectedID) << c.label;
        EXPECT_EQ(match->via, c.via) << c.label;
        EXPECT_EQ(match->partOf, c.partOf) << c.label;
    }
}

TEST(ProcessGuideMatch, FillsTheEntryForTheAppOrTheProcess)
{
    const auto guide = sampleGuide();
    auto forApp = guide.match("x", {}, Text{}, "com.example.suite", "Maps");
    ASSERT_TRUE(forApp);
    EXPECT_EQ(forApp->entry.displayName, "Maps Helper");
    // Without an app name the process name fills the placeholder, giving "x Helper", whereas
    // partOf falls back to the owner.
    auto forProcess = guide.match("x", {}, Text{}, "com.example.suite", {});
    ASSERT_TRUE(forProcess);
    EXPECT_EQ(forProcess->entry.displayName, "x Helper");
    // The guide's own entry must still be a template: filling works on a copy, or the first match
    // would fix the name for all later ones.
    EXPECT_EQ(guide.entry("apphelper")->displayName, "{app} Helper");
    EXPECT_EQ(guide.entry("nosuch"), nullptr);
}

TEST(ProcessGuideMatch, ReadsTheBundleIDOnlyWhenTheStepNeedsIt)
{
    int calls = 0;
    // Counts its calls, so the test can tell whether the bundle ID was asked for and not merely
    // what came of it.
    auto provider = [&calls]() -> Text {
        ++calls;
        return "com.example.same";
    };
    const auto guide = sampleGuide();
    // A name match settles the question before the bundle ID step, so the provider is not called.
    EXPECT_EQ(guide.match("worker", {}, provider, {}, {})->via, Via::name);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(guide.match("x", {}, provider, {}, {})->via, Via::bundleID);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(
        ProcessGuide::empty()->match("worker", "/opt/tool/worker", provider, "com.example.suite", "A"));
    // The name misses here, but no entry lists a bundle ID, so there is nothing to compare with
    // and the provider is skipped again. The count stays at 1 from the earlier lookup.
    EXPECT_FALSE(
        ProcessGuide(std::vector{guideEntry("onlynames", {"n"})}).match("x", "/p", provider, {}, {}));
    EXPECT_EQ(calls, 1);
}

TEST(ProcessGuideMatch, IndexesKeepNamesAsWrittenWithAllPositions)
{
    ProcessGuide guide(std::vector{guideEntry("a", {"Dup", "Dup"}), guideEntry("b", {"Dup"})});
    // Positions follow entry order and are not made unique: entry 0 lists the name twice and entry
    // 1 once, which gives 0, 0, 1. Code that walks this list has to expect repeats.
    EXPECT_EQ(guide.byName().at("Dup"), (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(guide.byName().count("dup"), 0u);
    // Each call returns the same object, which is what lets other tests recognise the fallback by
    // comparing pointers.
    EXPECT_EQ(ProcessGuide::empty(), ProcessGuide::empty());
    EXPECT_EQ(ProcessGuide::empty()->version(), 1);
    EXPECT_TRUE(ProcessGuide::empty()->entries().empty());
}

} // namespace
} // namespace quorvel
