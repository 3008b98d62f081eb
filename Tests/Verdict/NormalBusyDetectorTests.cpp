/*
 * Drives the normal-busy detector with hand-built app rows whose processes have made-up names and
 * CPU figures, in percent of one core. The time is passed to each pass as a plain number of
 * seconds, so no test waits or reads a clock. A detector remembers spells between passes: tests
 * about thresholds and wording use a fresh one for each check, while the spell tests keep one and
 * call it in rising time order. The last test checks the name tables that the matching rests on.
 */
#include "Verdict/Scenario.hpp"

#include "QuorvelCore/Verdict/NormalBusyDetector.hpp"
#include "QuorvelCore/Verdict/NormalBusyFamilies.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

using GuideMap = GuideMatches;

// Keeps the order of the items, so comparing with an expected list checks their order and number
// too.
std::vector<std::string> ids(const NormalBusyDetector::Result& result)
{
    std::vector<std::string> out;
    for (const NormalBusyItem& item : result.items)
        out.push_back(item.id);
    return out;
}

// Runs one pass of `groups` through a fresh detector, long enough after a first pass to be listed.
NormalBusyDetector::Result listed(const std::vector<AppGroup>& groups, const GuideMap& guide = {})
{
    NormalBusyDetector detector;
    // The first pass starts the spell at 0 and the second comes exactly ten seconds later, the
    // shortest age at which an item is listed. A single pass would return nothing.
    detector.detect(groups, guide, 0);
    return detector.detect(groups, guide, 10);
}

// Gives each process a copy of one entry, keyed by process id, so several busy helpers are
// expected to merge into the single item "guide:renderer".
GuideMap busyByNature(const std::vector<ProcessSample>& processes, bool busyIsNormal = true)
{
    GuideEntry entry;
    entry.id = "renderer";
    entry.displayName = "Video renderer";
    entry.headline = "Video renderer turns edits into video.";
    entry.busyIsNormal = busyIsNormal;
    GuideMap guide;
    for (const ProcessSample& p : processes)
        guide.emplace(p.id(), GuideMatch{entry, GuideMatch::Via::name, std::nullopt});
    return guide;
}

// The general macOS row, where family processes sit when they have no row of their own.
AppGroup system(std::vector<ProcessSample> processes)
{
    return app("macos", "macOS", std::move(processes), AppGroup::Kind::macOS);
}

} // namespace

TEST(NormalBusyDetector, FamilyThresholds)
{
    struct Case {
        std::vector<ProcessSample> processes;
        std::vector<std::string> expected;
    };
    for (const Case& c : {
             // Members of a family are added up and the threshold is inclusive: 12 + 8 = 20 lists
             // Spotlight, 12 + 7.9 = 19.9 does not.
             Case{{proc(1, "mds", 12), proc(2, "mdworker", 8)}, {"spotlight"}},
             Case{{proc(1, "mds", 12), proc(2, "mdworker", 7.9)}, {}},
             Case{{proc(1, "backupd", 6), proc(2, "backupd-helper", 4)}, {"timeMachine"}},
             // The Linux table feeds the same families.
             Case{{proc(1, "tracker-miner-f", 25)}, {"spotlight"}},
             Case{{proc(1, "unattended-upgr", 15), proc(2, "dpkg", 10)}, {"updates"}},
             Case{{proc(1, "restic", 10)}, {"timeMachine"}},
         }) {
        auto result = listed({system(c.processes)});
        EXPECT_EQ(ids(result), c.expected) << c.processes.front().name;
    }
}

TEST(NormalBusyDetector, FamilyItemFindsItsRowOrNamesTheOneTheGrouperWillMake)
{
    auto result = listed({system({proc(1, "mds", 30)})});
    ASSERT_EQ(result.items.size(), 1u);
    // With only the general macOS row present, the id is that of the row still to come, and there
    // is no bundle path to take over.
    EXPECT_EQ(result.items[0].groupID, "macos.Spotlight");
    EXPECT_FALSE(result.items[0].bundlePath);
    EXPECT_EQ(result.items[0].subject, "Spotlight is indexing new files");
    EXPECT_EQ(result.items[0].trailing, "Usually done within the hour");
    EXPECT_EQ(result.promoted, (std::set<std::string>{"Spotlight"}));

    AppGroup updates = app("macos.Software Update", "Software Update", {proc(1, "softwareupdated", 30)},
                           AppGroup::Kind::subsystem);
    updates.bundlePath = "/System/Library/CoreServices/Software Update.app";
    result = listed({updates});
    ASSERT_EQ(result.items.size(), 1u);
    // Here the family's own row exists, so the item carries its bundle path. The name is still
    // promoted.
    EXPECT_EQ(result.items[0].bundlePath, updates.bundlePath);
    EXPECT_EQ(result.promoted, (std::set<std::string>{"Software Update"}));
}

TEST(NormalBusyDetector, BuildsCountPerAppRowOnly)
{
    AppGroup ide =
        app("com.example.ide", "IDE", {proc(1, "IDE", 5), proc(2, "clang", 30), proc(3, "ld", 20)});
    auto result = listed({ide});
    ASSERT_EQ(ids(result), std::vector<std::string>{"build:com.example.ide"});
    EXPECT_EQ(result.items[0].title, "IDE is building your project");
    EXPECT_EQ(result.items[0].trailing, "Normal for a build");
    // Only the tools count: clang 30 + ld 20 = 50. The IDE's own 5 is left out, and so is its
    // process from the set below.
    EXPECT_EQ(result.items[0].cpuOfOneCore, 50);
    EXPECT_EQ(result.items[0].processes.size(), 2u);
    EXPECT_TRUE(result.promoted.empty());

    // A row of unknown kind gives no build item even at 60. Two apps with 30 each give none
    // either, because their tools are not added together across rows.
    AppGroup terminal = app("exe:/usr/bin/make", "make", {proc(4, "make", 60)}, AppGroup::Kind::unknown);
    EXPECT_TRUE(listed({terminal}).items.empty());
    AppGroup a = app("com.example.a", "A", {proc(5, "clang", 30)});
    AppGroup b = app("com.example.b", "B", {proc(6, "clang", 30)});
    EXPECT_TRUE(listed({a, b}).items.empty());
}

TEST(NormalBusyDetector, GuideItemsFromBusyByNatureHelpers)
{
    ProcessSample main = proc(1, "Cutter", 90);
    ProcessSample one = proc(2, "render", 25);
    ProcessSample two = proc(3, "render", 25);
    // Just under the 20 a single helper needs. The sum of 50 expected below is 25 + 25: neither
    // this process nor the app's main one at 90 is counted, though both have a guide match.
    ProcessSample slow = proc(4, "render", 19.9);
    AppGroup cutter = app("com.example.cutter", "Cutter", {main, one, two, slow});
    auto result = listed({cutter}, busyByNature({main, one, two, slow}));
    ASSERT_EQ(ids(result), std::vector<std::string>{"guide:renderer"});
    const NormalBusyItem& item = result.items[0];
    EXPECT_EQ(item.cpuOfOneCore, 50);
    EXPECT_EQ(item.processes, (std::set<ProcessKey>{one.id(), two.id()}));
    // The title is the guide's headline without its closing full stop.
    EXPECT_EQ(item.title, "Video renderer turns edits into video");
    EXPECT_EQ(item.subject, "Video renderer");
    EXPECT_EQ(item.trailing, "Stops on its own");
    EXPECT_TRUE(result.promoted.empty());

    // The same load with an entry that does not call it normal gives no item.
    EXPECT_TRUE(listed({cutter}, busyByNature({one, two}, false)).items.empty());
    // A family member or a build tool never counts for the guide.
    ProcessSample indexer = proc(5, "mds", 25);
    ProcessSample compiler = proc(6, "clang", 25);
    AppGroup mixed = app("macos.Media", "Media", {indexer, compiler}, AppGroup::Kind::subsystem);
    // Both processes match the guide, yet mds goes to its family and clang, outside an app row,
    // yields nothing, so no guide item may appear beside "spotlight".
    EXPECT_EQ(ids(listed({mixed}, busyByNature({indexer, compiler}))), std::vector<std::string>{"spotlight"});
    // A guide item whose first row is a subsystem row promotes it.
    AppGroup media = app("macos.Media", "Media", {one}, AppGroup::Kind::subsystem);
    EXPECT_EQ(listed({media}, busyByNature({one})).promoted, (std::set<std::string>{"Media"}));
}

TEST(NormalBusyDetector, SpellsEnterLingerAndExpire)
{
    auto busy = std::vector{system({proc(1, "mds", 30)})};
    auto idle = std::vector{system({proc(1, "mds", 0)})};
    NormalBusyDetector detector;
    EXPECT_TRUE(detector.detect(busy, {}, 100).items.empty());
    EXPECT_TRUE(detector.detect(busy, {}, 109).items.empty());
    auto at110 = detector.detect(busy, {}, 110);
    ASSERT_EQ(at110.items.size(), 1u);
    // A spell dates from its first busy pass at 100, not from the pass at 110 that first listed
    // it.
    EXPECT_EQ(at110.items[0].since, 100);
    EXPECT_EQ(at110.items[0].cpuOfOneCore, 30);

    auto lingering = detector.detect(idle, {}, 140); // 30 s after the last busy pass
    ASSERT_EQ(lingering.items.size(), 1u);
    // A lingering item shows the current load, not the last busy one.
    EXPECT_EQ(lingering.items[0].cpuOfOneCore, 0);
    EXPECT_EQ(lingering.promoted, (std::set<std::string>{"Spotlight"}));
    // The last busy pass was at 110, so 140 is exactly 30 seconds later and still listed, while
    // 141 is past the limit.
    EXPECT_TRUE(detector.detect(idle, {}, 141).items.empty());
    // Forgotten: the next spell starts afresh.
    EXPECT_TRUE(detector.detect(busy, {}, 142).items.empty());
}

TEST(NormalBusyDetector, AShortSpellIsRememberedAndListedAtOnceWhenBusyAgain)
{
    auto busy = std::vector{system({proc(1, "mds", 30)})};
    NormalBusyDetector detector;
    detector.detect(busy, {}, 0);
    detector.detect(busy, {}, 5);
    EXPECT_TRUE(
        detector.detect({}, {}, 7).items.empty()); // remembered, not listed; an empty list still ages it
    // The last busy pass was at 5, so the 20-second gap is within the 30 allowed and the spell
    // survives. It began at 0 and is now older than ten seconds, hence listed without a new wait.
    auto again = detector.detect(busy, {}, 25);
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items[0].since, 0);
}

TEST(NormalBusyDetector, TimeScaleShortensBothSpans)
{
    NormalBusyDetector detector(0.1);
    // The defaults of 10 and 30 seconds times 0.1. The comparison allows for rounding, as 0.1 has
    // no exact binary form.
    EXPECT_DOUBLE_EQ(detector.enterAfter(), 1);
    EXPECT_DOUBLE_EQ(detector.leaveAfter(), 3);
}

TEST(NormalBusyFamilies, TablesAreConsistent)
{
    // A fixed count, so adding or removing a build tool means changing this number too.
    EXPECT_EQ(NormalBusyFamilies::buildTools().size(), 24u);
    const auto& index = NormalBusyFamilies::familyIndex();
    for (const LinuxFamilyMember& member : NormalBusyFamilies::linuxMembers()) {
        auto found = index.find(std::string(member.name));
        // Must stop the test on a missing name, since the next check dereferences the iterator.
        ASSERT_NE(found, index.end()) << member.name;
        EXPECT_EQ(found->second->id, member.familyID);
        // A name in both tables would be claimed by a family and by a build at once.
        EXPECT_FALSE(NormalBusyFamilies::buildTools().count(std::string(member.name)));
    }
}
