/*
 * Checks how the grouper turns process samples into rows: their ids and names, the order and
 * summed use of their members, the main process, the safe-to-quit verdict and the words for what
 * they are doing. Small helpers build the samples and run them through a new grouper each time, so
 * no state passes from one check to the next. The last tests call the phrase functions directly,
 * without any rows.
 */
#include "GroupingTestSupport.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;
using Maker = GuideEntry::Maker;

namespace {

const std::string app = "/Applications/Foo.app";

// Runs a fresh grouper that knows at most one bundle, the one at app. The default description
// names Foo as the executable, which is what makes Contents/MacOS/Foo the main process; passing
// nullopt leaves the app undescribed.
std::vector<AppGroup> groupAlone(std::vector<ProcessSample> processes, std::vector<GuideEntry> entries = {},
                                 std::optional<BundleInfo> info = BundleInfo{"Foo", "com.example.foo", "Foo",
                                                                             false})
{
    auto bundles = std::make_shared<FakeBundles>();
    if (info)
        bundles->apps[app] = *info;
    Grouper grouper(std::make_shared<ProcessGuide>(std::move(entries)), bundles);
    return grouper.group(processes, {}, {});
}

// The default path is a helper inside the app, so a test has to pass the path of Foo to get a main
// process.
ProcessSample member(int pid, std::optional<double> cpu, std::string path = app + "/Contents/MacOS/Helper")
{
    ProcessSample sample = process(pid, 1, std::move(path));
    sample.cpuOfOneCore = cpu;
    // The share of a whole machine with eight cores: 12 % of one core is 1.5 %. A missing reading
    // stays missing and does not become 0.
    sample.cpuShare = cpu ? std::optional<double>(*cpu / 8) : std::nullopt;
    return sample;
}

std::vector<int> pids(const AppGroup& row)
{
    std::vector<int> result;
    for (const ProcessSample& sample : row.processes)
        result.push_back(sample.pid);
    return result;
}

} // namespace

TEST(GroupRows, FillSortsMembersAndSumsTheirUse)
{
    // One busy, one without a reading and one at a true 0. The expected order 1, 3, 2 puts the
    // missing reading last, after the 0.
    auto a = member(1, 12), b = member(2, std::nullopt), c = member(3, 0);
    a.gpuPercent = 70;
    c.gpuPercent = 50;
    a.netInBps = 100;
    b.netOutBps = 50; // without netInBps it does not count
    a.watts = 1.5;
    b.diskWriteBps = 10;
    auto rows = groupAlone({b, c, a});
    ASSERT_EQ(rows.size(), 1u);
    AppGroup row = rows[0];
    EXPECT_EQ(pids(row), (std::vector<int>{1, 3, 2}));
    // 70 + 50 would be 120, so the sum is capped at 100.
    EXPECT_EQ(row.gpuPercent, 100.0);
    EXPECT_EQ(row.netInBps, 100.0);
    EXPECT_EQ(row.netOutBps, 0.0);
    EXPECT_EQ(row.watts, 1.5);
    EXPECT_EQ(row.diskWriteBps, 10.0);
    EXPECT_DOUBLE_EQ(row.cpuOfOneCore, 12);

    // Equal CPU use leaves the order to memory, so the 20 MB process comes before the 10 MB one.
    // One approximate member makes the whole sum of 30 MB approximate.
    auto exact = member(4, 5), approximate = member(5, 5);
    exact.footprint = 10'000'000;
    approximate.rssApprox = 20'000'000;
    row = groupAlone({exact, approximate})[0];
    EXPECT_EQ(pids(row), (std::vector<int>{5, 4}));
    EXPECT_EQ(row.memory, 30'000'000u);
    EXPECT_TRUE(row.memoryIsApproximate);
    // No member has a GPU reading, so the row has none either, which is different from 0.
    EXPECT_EQ(groupAlone({member(6, 1)})[0].gpuPercent, std::nullopt);
}

TEST(GroupRows, AppRowFindsItsMainProcessAndSafeToQuit)
{
    // The main process is listed second and has the higher pid, so only the executable name can
    // single it out. Without that name in the description, 300 is chosen instead.
    auto main = member(900, 1, app + "/Contents/MacOS/Foo"),
         agent = member(300, 1, app + "/Contents/MacOS/FooAgent");
    EXPECT_EQ(groupAlone({agent, main})[0].mainPID, 900);
    EXPECT_EQ(
        groupAlone({agent, main}, {}, BundleInfo{"Foo", "com.example.foo", std::nullopt, false})[0].mainPID,
        300);

    // With no description to supply a bundle identifier, the row is keyed by the app's path, and
    // its verdict is the cautious one.
    auto bare = groupAlone({member(5, 1, "/Applications/Tool.app/Contents/MacOS/Tool")}, {}, std::nullopt)[0];
    EXPECT_EQ(bare.id, "app:/Applications/Tool.app");
    EXPECT_EQ(bare.safe, (SafeVerdict{SafeToQuit::saveFirst, "Save first"}));

    // One entry matches the bundle identifier, the other the name Foo. With only the agent running
    // the bundle's entry decides; once the main process is there its own entry wins, turning Yes
    // into Don't quit.
    GuideEntry listed = entry("foo", {}, Maker::thirdParty, "Foo", SafeToQuit::yes);
    listed.match.bundleIDs = {"com.example.foo"};
    GuideEntry mainEntry = entry("foomain", {"Foo"}, Maker::thirdParty, "Foo", SafeToQuit::no);
    EXPECT_EQ(groupAlone({agent}, {listed})[0].safe, (SafeVerdict{SafeToQuit::yes, "Yes"}));
    EXPECT_EQ(groupAlone({agent, main}, {listed, mainEntry})[0].safe,
              (SafeVerdict{SafeToQuit::no, "Don't quit"}));
}

TEST(GroupRows, SubsystemExecutableAndCatchAllRows)
{
    auto system = member(10, 40, "/usr/libexec/indexer");
    // An entry with Maker::apple puts the process in a row for its subsystem, with an id made of
    // "macos." and the subsystem's name.
    auto rows = groupAlone({system},
                           {entry("indexer", {"indexer"}, Maker::apple, "Spotlight", SafeToQuit::restarts)});
    EXPECT_EQ(rows[0].id, "macos.Spotlight");
    EXPECT_EQ(rows[0].caption, "part of macOS");
    EXPECT_EQ(rows[0].safe.label, "No, it restarts");

    auto node = member(20, 40, "/opt/node/bin/node");
    rows = groupAlone({node}, {entry("node", {"node"}, Maker::thirdParty, "Node.js", SafeToQuit::yes)});
    // A third-party entry does not rename a stray executable through its subsystem; the file name
    // is kept.
    EXPECT_EQ(rows[0].name, "node");
    // Only a displayName changes the visible name. The id still comes from the path, so renaming
    // an entry does not change the row's identity.
    rows[0] = groupAlone({node}, {[] {
                             GuideEntry named = entry("node", {"node"}, Maker::thirdParty, "Node.js");
                             named.displayName = "Node.js";
                             return named;
                         }()})[0];
    EXPECT_EQ(rows[0].name, "Node.js");
    EXPECT_EQ(rows[0].id, "exe:/opt/node/bin/node");
    rows = groupAlone({node});
    EXPECT_EQ(rows[0].name, "node");
    EXPECT_EQ(rows[0].safe, (SafeVerdict{std::nullopt, "Not sure"}));

    // An unlisted program in a system folder goes to the catch-all row, whereas the unlisted one
    // in /opt above got a row of its own. This row has a fixed text and is not idle even at 0 %
    // CPU.
    rows = groupAlone({member(30, 0, "/usr/sbin/cron")});
    EXPECT_EQ(rows[0].id, "macos");
    EXPECT_EQ(rows[0].name, "macOS");
    EXPECT_EQ(rows[0].safe, (SafeVerdict{std::nullopt, "Mostly no"}));
    EXPECT_EQ(rows[0].doing, "Your Mac's own work");
    EXPECT_FALSE(rows[0].isIdle);
}

TEST(GroupRows, DescribeWordsWhatARowIsDoing)
{
    struct Case {
        std::vector<ProcessSample> members;
        std::string doing;
        bool idle;
    };
    // The levels include their lower bound: 3.0 ends Idle and 25.0 in the main process starts
    // Working, while 2.9 and 24.9 stay one level down. Three helpers at 10 add up to 30 although
    // none is busy alone, so the work is called spread out; a single helper at 40 takes the blame
    // itself.
    const Case cases[] = {
        {{member(1, 2.9)}, "Idle", true},
        {{member(1, 3.0)}, "Lightly active", false},
        {{member(1, 10), member(2, 10), member(3, 10)}, "Busy across several helpers", false},
        {{member(1, 25.0, app + "/Contents/MacOS/Foo")}, "Working", false},
        {{member(1, 24.9, app + "/Contents/MacOS/Foo")}, "Lightly active", false},
        {{member(1, 40), member(2, 1, app + "/Contents/MacOS/Foo")}, "A helper is busy", false},
        {{member(1, std::nullopt), member(2, std::nullopt)}, "Idle", true},
    };
    for (const Case& item : cases) {
        AppGroup row = groupAlone(item.members)[0];
        // Prints -1 for a missing CPU reading, so a failure tells it apart from a real 0.
        EXPECT_EQ(row.doing, item.doing)
            << item.members.size() << " " << item.members[0].cpuOfOneCore.value_or(-1);
        EXPECT_EQ(row.isIdle, item.idle);
    }
    // A stray executable has no main process: its busy process is a helper.
    EXPECT_EQ(groupAlone({member(7, 40, "/opt/x/x")})[0].doing, "A helper is busy");
}

// A member that also writes to disk and receives data, both in bytes per second.
ProcessSample moving(int pid, double cpu, double diskWrite, double netIn,
                     std::string path = app + "/Contents/MacOS/Helper")
{
    ProcessSample sample = member(pid, cpu, std::move(path));
    sample.diskWriteBps = diskWrite;
    sample.netInBps = netIn;
    return sample;
}

TEST(GroupRows, DataMovedCountsAsActivity)
{
    struct Case {
        const char* what;
        std::vector<ProcessSample> members;
        std::string doing;
        bool idle;
    };
    const std::string main = app + "/Contents/MacOS/Foo";
    // The first case stays one byte per second below both levels, 1 MB/s for the disk and 100 kB/s
    // for the network. Data then counts like CPU use: 3 MB/s is enough for Working at 0.5 % CPU.
    // The last two cases both move 60 MB/s, but split over three helpers it reads as several, and
    // from one process as a single helper.
    const Case cases[] = {
        {"trickles under both levels", {moving(1, 1, 999'999, 99'999)}, "Idle", true},
        {"1 MB/s to disk", {moving(1, 1, 1e6, 0)}, "Lightly active", false},
        {"100 kB/s from the network", {moving(1, 0, 0, 1e5)}, "Lightly active", false},
        {"a helper writing 500 MB/s at 10 %",
         {moving(1, 10, 500e6, 0), member(2, 0, main)},
         "A helper is busy",
         false},
        {"the app itself downloading 3 MB/s", {moving(2, 0.5, 0, 3e6, main)}, "Working", false},
        {"three helpers at 20 MB/s each",
         {moving(1, 0, 20e6, 0), moving(2, 0, 20e6, 0), moving(3, 0, 20e6, 0)},
         "Busy across several helpers",
         false},
        {"read bytes count as well",
         {[] {
             // Built by hand because moving sets only written and received bytes.
             ProcessSample reader = member(1, 0);
             reader.diskReadBps = 60e6;
             return reader;
         }(),
          member(2, 0, main)},
         "A helper is busy",
         false},
    };
    for (const Case& item : cases) {
        AppGroup row = groupAlone(item.members)[0];
        EXPECT_EQ(row.doing, item.doing) << item.what;
        EXPECT_EQ(row.isIdle, item.idle) << item.what;
    }
}

TEST(Phrases, DoingComesFromTheGuideEntry)
{
    // A browser entry whose path patterns name a renderer gets the phrase about a tab, with the
    // maker's name dropped from the app's.
    GuideEntry renderer = entry("chrome", {}, Maker::thirdParty, "Google Chrome");
    renderer.category = "browser";
    renderer.match.pathContains = {"Helper", "Helper (Renderer)"};
    EXPECT_EQ(Phrases::doing(renderer, "Google Chrome"), "One Chrome tab is busy");

    GuideEntry spotlight = entry("mds", {}, Maker::apple, "Spotlight");
    spotlight.headline = "Spotlight is indexing new files.";
    // The leading "Spotlight is" and the full stop are cut off, and the rest gets a capital.
    EXPECT_EQ(Phrases::doing(spotlight, "Spotlight"), "Indexing new files");
    // An empty doing counts as not set, so the headline is used again; a filled one wins over the
    // headline.
    spotlight.doing = "";
    EXPECT_EQ(Phrases::doing(spotlight, "Spotlight"), "Indexing new files");
    spotlight.doing = "Indexing";
    EXPECT_EQ(Phrases::doing(spotlight, "Spotlight"), "Indexing");
    spotlight.doing.reset();
    spotlight.headline = "keeps the index fresh.";
    // Without the "name is" opening only the full stop goes, and the small first letter stays.
    EXPECT_EQ(Phrases::doing(spotlight, "Spotlight"), "keeps the index fresh");
    spotlight.displayName = "Indexer";
    spotlight.headline = "Indexer is über busy.";
    // The opening is matched against displayName, as the name passed in would not fit. The capital
    // also has to work beyond ASCII, where ü takes two bytes in UTF-8.
    EXPECT_EQ(Phrases::doing(spotlight, "Other"), "Über busy");
}

TEST(Phrases, ShortNamesAndLabels)
{
    // "Google " is kept because cutting the maker would leave an empty name, and the lower-case
    // spelling is kept because the match is case-sensitive.
    const std::pair<std::string, std::string> names[] = {
        {"Google Chrome", "Chrome"},       {"Microsoft Edge", "Edge"}, {"Mozilla Firefox", "Firefox"},
        {"Brave Browser", "Brave"},        {"Safari", "Safari"},       {"Google ", "Google "},
        {"google Chrome", "google Chrome"}};
    for (const auto& [name, shortName] : names)
        EXPECT_EQ(Phrases::shortName(name), shortName);
    EXPECT_EQ(Grouper::label(SafeToQuit::yes), "Yes");
    EXPECT_EQ(Grouper::label(SafeToQuit::saveFirst), "Save first");
    EXPECT_EQ(Grouper::label(SafeToQuit::restarts), "No, it restarts");
    EXPECT_EQ(Grouper::label(SafeToQuit::no), "Don't quit");
}
