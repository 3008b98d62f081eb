/*
 * Feeds hand-built process lists to Grouper::group and checks the id of the row in which a chosen
 * pid ends up, mostly through rowOf. The tests of placement rules start from a fresh Machine, so
 * no home remembered from another test can colour the answer. The tests of memory keep one Grouper
 * over several passes and change the samples, their order or their number in between, because what
 * survives a pass is what they check. A process stays the same one while its pid and start time
 * are equal, so a new path on a sample stands for an exec.
 */
#include "GroupingTestSupport.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::testing;
using Maker = GuideEntry::Maker;

namespace {

const std::string fooApp = "/Applications/Foo.app";
const std::string fooMain = fooApp + "/Contents/MacOS/Foo";
const std::string agentApp = "/System/Library/CoreServices/Agent.app";
const std::string agentMain = agentApp + "/Contents/MacOS/Agent";

// The bundle provider is held by shared pointer, so a test can still change its apps, or read its
// counter, while a Grouper is using it.
struct Machine {
    std::shared_ptr<FakeBundles> bundles = std::make_shared<FakeBundles>();
    std::vector<GuideEntry> entries;

    Machine()
    {
        bundles->apps[fooApp] = BundleInfo{"Foo", "com.example.foo", "Foo", false};
        bundles->apps[agentApp] = BundleInfo{"Agent", "com.apple.agent", "Agent", true};
        // The entries differ in maker and in what they belong to, which is what decides the row of
        // system work: Apple's Agent gives "macos.Spotlight", while the third-party one with the
        // same "Spotlight" stays in plain "macos".
        entries.push_back(entry("agent", {"Agent"}, Maker::apple, "Spotlight"));
        entries.push_back(entry("thirdagent", {"ThirdAgent"}, Maker::thirdParty, "Spotlight"));
        entries.push_back(entry("daemon", {"daemon"}, Maker::apple, "macOS"));
        entries.push_back(entry("safarihelper", {"SafariHelper"}, Maker::apple, "Safari"));
    }
    // Each call gives a Grouper with nothing remembered and a guide built from the entries as they
    // are now. Entries must therefore be added before the call.
    Grouper grouper() { return Grouper(std::make_shared<ProcessGuide>(entries), bundles); }
};

} // namespace

// Each case runs on its own Machine and Grouper. With a shared one, a pid used by several cases,
// such as 51, would have the same start time each time and could get an earlier case's home.
TEST(Grouper, ResolvesHomes)
{
    struct Case {
        const char* what;
        std::vector<ProcessSample> processes;
        Grouper::ResponsibleMap responsible;
        int pid;
        std::string row;
    };
    // The process builder defaults to uid 501, so a sample of the superuser has to be changed
    // afterwards. Without a path, the uid is what separates "macos" from a row such as
    // "exe:proc40".
    auto uid0 = [](ProcessSample sample) {
        sample.uid = 0;
        return sample;
    };
    // Makes the older of two processes that share a pid. The builder starts pid 50 at 1,000,050,
    // so this one starts at 999,550 and the unchanged sample is the later one, whatever their
    // order in the list.
    auto earlier = [](ProcessSample sample) {
        sample.startTime -= 500;
        return sample;
    };
    const Case cases[] = {
        {"responsible app wins over the process's own app",
         {process(10, 1, fooMain), process(20, 1, "/Applications/Bar.app/Contents/MacOS/Bar")},
         {{20, 10}},
         20,
         "com.example.foo"},
        {"responsible app for a process without a path",
         {process(10, 1, fooMain), process(20, 1, std::nullopt)},
         {{20, 10}},
         20,
         "com.example.foo"},
        {"outermost app holds a nested helper app",
         {process(30, 1, fooApp + "/Contents/Frameworks/Helper.app/Contents/MacOS/Helper"),
          process(31, 1, fooMain)},
         {},
         30,
         "com.example.foo"},
        {"app without bundle facts is named after its folder",
         {process(30, 1, "/Applications/Tool.app/Contents/MacOS/Tool")},
         {},
         30,
         "app:/Applications/Tool.app"},
        {"stray tool with a path", {process(40, 1, "/opt/tools/tool")}, {}, 40, "exe:/opt/tools/tool"},
        {"stray tool without a path", {process(40, 1, std::nullopt)}, {}, 40, "exe:proc40"},
        {"no path and the superuser's: system work", {uid0(process(40, 1, std::nullopt))}, {}, 40, "macos"},
        {"a child joins its stray parent",
         {process(50, 1, "/opt/tools/tool"), process(51, 50, "/opt/tools/child")},
         {},
         51,
         "exe:/opt/tools/tool"},
        {"a system program under a stray parent is system work",
         {process(50, 1, "/opt/tools/tool"), process(51, 50, "/usr/bin/grep")},
         {},
         51,
         "macos"},
        {"a stray program under system work gets its own row",
         {process(50, 1, "/usr/sbin/cron"), process(51, 50, "/opt/tools/job")},
         {},
         51,
         "exe:/opt/tools/job"},
        {"a child without a path joins its app's row",
         {process(10, 1, fooMain), process(11, 10, std::nullopt)},
         {},
         11,
         "com.example.foo"},
        {"a child listed before its parent",
         {process(51, 50, "/opt/tools/child"), process(50, 1, "/opt/tools/tool")},
         {},
         51,
         "exe:/opt/tools/tool"},
        {"of two processes with one id the later one is the parent",
         {earlier(process(50, 1, "/usr/sbin/cron")), process(50, 1, "/opt/tools/tool"),
          process(51, 50, "/opt/tools/job")},
         {},
         51,
         "exe:/opt/tools/tool"},
        {"the same, listed out of pid order",
         {process(51, 50, "/opt/tools/job"), earlier(process(50, 1, "/usr/sbin/cron")),
          process(50, 1, "/opt/tools/tool")},
         {},
         51,
         "exe:/opt/tools/tool"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        Machine setup;
        Grouper grouper = setup.grouper();
        // The promoted set stays empty, so no case here depends on a subsystem being kept despite
        // a small share.
        EXPECT_EQ(rowOf(grouper.group(item.processes, item.responsible, {}), item.pid), item.row);
    }
}

TEST(Grouper, SystemAgentsBecomeSubsystemsByTheirGuideEntry)
{
    Machine setup;
    setup.bundles->apps[agentApp + "2"] = BundleInfo{"Agent2", {}, "ThirdAgent", true};
    Grouper grouper = setup.grouper();
    auto busy = process(60, 1, agentMain, 2.5);
    // Both shares, 2.5 and 5, are above the limit of 2 under which a subsystem folds into "macos".
    // Pid 61 landing there is thus due to its guide entry and not to its size.
    auto rows = grouper.group({busy, process(61, 1, agentApp + "2/Contents/MacOS/ThirdAgent", 5)}, {}, {});
    EXPECT_EQ(rowOf(rows, 60), "macos.Spotlight");
    EXPECT_EQ(rowOf(rows, 61), "macos"); // maker thirdParty names no subsystem

    Machine asApp;
    // Only this flag differs from the first half. The same process, still matched by the same
    // guide entry and still under /System, now gets the app's own row, so the flag outweighs both.
    asApp.bundles->apps[agentApp].isAgent = false;
    Grouper appGrouper = asApp.grouper();
    EXPECT_EQ(rowOf(appGrouper.group({busy}, {}, {}), 60), "com.apple.agent");
}

TEST(Grouper, ParentWalkStopsAfterSixteenAncestors)
{
    // The two depths sit on either side of the limit. At 16 the app is pid 116, the sixteenth
    // ancestor of pid 100, and is still found. At 17 it is pid 117, and the walk ends one step
    // short, at pid 116 running /opt/a16/tool.
    for (int appDepth : {16, 17}) {
        SCOPED_TRACE(appDepth);
        Machine setup;
        Grouper grouper = setup.grouper();
        // P (pid 100) first, then its ancestors 101, 102, ... each the parent of the one before.
        std::vector<ProcessSample> processes{process(100, 101, "/opt/p/p")};
        // Gives the stray ancestors between pid 100 and the app: pids 101 to 115 for depth 16, 101
        // to 116 for depth 17. Each has its own path, so the row id tells where the walk ended.
        for (int level = 1; level < appDepth; ++level)
            processes.push_back(
                process(100 + level, 100 + level + 1, "/opt/a" + std::to_string(level) + "/tool"));
        processes.push_back(process(100 + appDepth, 1, fooMain));
        auto rows = grouper.group(processes, {}, {});
        if (appDepth == 16) {
            EXPECT_EQ(rowOf(rows, 100), "com.example.foo");
        } else {
            EXPECT_EQ(rowOf(rows, 100), "exe:/opt/a16/tool");
            // Pid 108 is nine steps from the app and pid 116 is its direct child, yet both are
            // expected where the walk from pid 100 ended. That is why pid 100 must be listed
            // first: the result depends on who is placed first.
            EXPECT_EQ(rowOf(rows, 108), "exe:/opt/a16/tool");
            EXPECT_EQ(rowOf(rows, 116), "exe:/opt/a16/tool");
        }
    }
}

TEST(Grouper, SmallSubsystemsFoldIntoTheCatchAllRow)
{
    // The limit is inclusive: 1.9 folds and 2.0 does not. The last case has no share at all and
    // keeps its row because its subsystem is in the promoted set.
    const std::tuple<double, std::set<std::string>, std::string> cases[] = {
        {1.9, {}, "macos"}, {2.0, {}, "macos.Spotlight"}, {0.0, {"Spotlight"}, "macos.Spotlight"}};
    for (const auto& [share, promoted, row] : cases) {
        Machine setup;
        Grouper grouper = setup.grouper();
        // Two members whose shares add up.
        auto rows = grouper.group(
            {process(60, 1, agentMain, share / 2), process(61, 1, agentMain, share / 2)}, {}, promoted);
        // With a total of 2.0 each member has 1.0, so a check made per process instead of on the
        // sum would fold the row and fail here.
        EXPECT_EQ(rowOf(rows, 61), row) << share;
    }
}

TEST(Grouper, SystemAppWithoutItsMainProcessIsDemoted)
{
    Machine setup;
    const std::string finder = "/System/Library/CoreServices/Finder.app";
    setup.bundles->apps[finder] = BundleInfo{"Finder", "com.apple.finder", "Finder", false};
    Grouper grouper = setup.grouper();
    // The extension lies inside Finder.app, so its home is that app. No guide entry names it, and
    // the subsystem name comes from the bundle. A share of 3 keeps "macos.Finder" from folding
    // away.
    auto helper = process(70, 1, finder + "/Contents/PlugIns/Sync.appex/Contents/MacOS/Sync", 3);
    auto rows = grouper.group({helper}, {}, {});
    EXPECT_EQ(rowOf(rows, 70), "macos.Finder");
    // The same Grouper sees the same helper again, but now with the app's main process beside it.
    // The row changes although the helper's home is already remembered, so demotion has to be
    // decided anew in each pass.
    rows = grouper.group({helper, process(71, 1, finder + "/Contents/MacOS/Finder")}, {}, {});
    EXPECT_EQ(rowOf(rows, 70), "com.apple.finder");
    EXPECT_EQ(rowOf(rows, 71), "com.apple.finder");
}

TEST(Grouper, SubsystemNamedAfterARunningAppJoinsIt)
{
    Machine setup;
    setup.bundles->apps["/Applications/Safari.app"] =
        BundleInfo{"Safari", "com.apple.Safari", "Safari", false};
    Grouper grouper = setup.grouper();
    // The helper lies outside any bundle, so its tie to Safari comes from its guide entry alone.
    // While the app is not running, that gives a subsystem row, and the share of 3 keeps it from
    // folding.
    auto helper = process(80, 1, "/usr/libexec/SafariHelper", 3);
    EXPECT_EQ(rowOf(grouper.group({helper}, {}, {}), 80), "macos.Safari");
    // The subsystem name "Safari" equals the name of the running app, so the helper moves to the
    // app's row, again in spite of having been placed in the pass before.
    auto rows =
        grouper.group({helper, process(81, 1, "/Applications/Safari.app/Contents/MacOS/Safari")}, {}, {});
    EXPECT_EQ(rowOf(rows, 80), "com.apple.Safari");
}

TEST(Grouper, OrdersRowsByShareThenId)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    // Four rows tie at a share of 1, so their order rests on the id: "app:" before "com." before
    // "exe:". The copy of Foo under /Users/x has no bundle facts in the fake, which gives it an id
    // made from its folder.
    auto rows = grouper.group({process(1, 0, "/opt/b/b", 1), process(2, 0, "/opt/a/a", 1),
                               process(3, 0, "/opt/c/c", 5), process(4, 0, fooMain, 1),
                               process(5, 0, "/Users/x/Foo.app/Contents/MacOS/Foo", 1)},
                              {}, {});
    std::vector<std::string> ids;
    for (const AppGroup& row : rows)
        ids.push_back(row.id);
    // Two copies of one app share their id.
    EXPECT_EQ(ids, (std::vector<std::string>{"exe:/opt/c/c", "app:/Users/x/Foo.app", "com.example.foo",
                                             "exe:/opt/a/a", "exe:/opt/b/b"}));
    // An empty list gives no rows, not even an empty "macos" one.
    EXPECT_TRUE(grouper.group({}, {}, {}).empty());
}

TEST(Grouper, RemembersHomesAndMatchesPerProcess)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    auto tool = process(20, 1, "/opt/tools/tool");
    auto owner = process(10, 1, fooMain);
    // This pass fixes the tool's home with no responsible process known. Computed afresh with the
    // map {20, 10}, the answer would be "com.example.foo", so the next check can tell memory from
    // a new computation.
    grouper.group({owner, tool}, {}, {});
    // A remembered home is not recomputed when the responsible map changes later.
    EXPECT_EQ(rowOf(grouper.group({owner, tool}, {{20, 10}}, {}), 20), "exe:/opt/tools/tool");

    // A process whose path is closed to us (another user's) is placed and looked up once for its start, not
    // every pass; its path arriving later places and matches it again.
    auto pathless = process(30, 1, std::nullopt);
    grouper.group({pathless}, {}, {});
    EXPECT_EQ(grouper.rememberedHome(pathless.id()), Grouper::Home::executable("", "proc30"));
    // The three are Foo, the tool and the process without a path. The first two are not in this
    // pass, so failed guide lookups are kept for absent processes as well.
    EXPECT_EQ(grouper.unmatchedCount(), 3u);
    EXPECT_EQ(rowOf(grouper.group({owner, pathless}, {{30, 10}}, {}), 30), "exe:proc30");
    // The pid and start time stay the same, so id() still finds the old record. The new path is
    // what must make the Grouper replace it.
    pathless.path = "/opt/d/daemon";
    pathless.name = "daemon";
    grouper.group({pathless}, {}, {});
    EXPECT_EQ(grouper.rememberedHome(pathless.id()), Grouper::Home::executable("/opt/d/daemon", "daemon"));
}

TEST(Grouper, ProcessesOfOneProgramKeepTheirHomeWhenOneRunsAnother)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    auto first = process(10, 1, fooMain);
    auto second = process(11, 1, fooMain);
    auto tool = process(12, 1, "/opt/tools/tool");
    grouper.group({first, second, tool}, {}, {});

    // The first process still runs Foo. If a change to one process were written to something
    // shared by the whole program, pid 10 would move along with pid 11.
    second.path = "/opt/tools/tool";
    second.name = "tool";
    auto rows = grouper.group({first, second, tool}, {}, {});
    EXPECT_EQ(rowOf(rows, 10), "com.example.foo");
    EXPECT_EQ(rowOf(rows, 11), "exe:/opt/tools/tool");
    EXPECT_EQ(grouper.rememberedHome(first.id()), Grouper::Home::app(fooApp));
    EXPECT_EQ(grouper.rememberedHome(second.id()), Grouper::Home::executable("/opt/tools/tool", "tool"));

    // Back to the app's program, then a trim that drops every program and home no process holds.
    second.path = fooMain;
    second.name = "Foo";
    grouper.group({first, second, tool}, {}, {});
    std::vector<ProcessSample> many{first, second, tool};
    for (int pid = 100; pid < 170; ++pid)
        many.push_back(process(pid, 1, "/opt/t/t" + std::to_string(pid)));
    grouper.group(many, {}, {});
    // There are 73 remembered homes against a limit of 2 + 2 / 4 + 64 = 66, so this pass trims
    // down to its own two processes and forgets the tool.
    grouper.group({first, second}, {}, {});
    // The tool was dropped and has to be placed from scratch, while the other two come from
    // memory. The final count is 3 although pids 10 and 11 have equal homes, so homes are counted
    // per process.
    rows = grouper.group({first, second, tool}, {}, {});
    EXPECT_EQ(rowOf(rows, 11), "com.example.foo");
    EXPECT_EQ(rowOf(rows, 12), "exe:/opt/tools/tool");
    EXPECT_EQ(grouper.rememberedHomes(), 3u);
}

TEST(Grouper, FindsEachProcessRecordWhenPidsAreReusedAndTheListingIsOutOfOrder)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    auto first = process(1, 0, "/opt/a/a");
    auto reused = process(5, 1, "/opt/b/b");
    auto last = process(9, 1, "/opt/c/c");
    grouper.group({first, reused, last}, {}, {});

    // Pid 5 ended and a new process got it; pid 3 is new; pid 1 ended; the listing is out of order.
    auto again = process(5, 1, "/opt/e/e");
    // The later start gives pid 5 a different id, so its old and new processes have separate
    // records. With the pid alone as key, the new one would inherit "/opt/b/b".
    again.startTime += 7;
    auto fresh = process(3, 1, "/opt/d/d");
    auto rows = grouper.group({last, fresh, again}, {}, {});
    EXPECT_EQ(rowOf(rows, 5), "exe:/opt/e/e");
    EXPECT_EQ(rowOf(rows, 3), "exe:/opt/d/d");
    EXPECT_EQ(rowOf(rows, 9), "exe:/opt/c/c");
    // The ended processes are still remembered, because these few records stay far below the limit
    // at which a pass trims.
    EXPECT_EQ(grouper.rememberedHome(reused.id()), Grouper::Home::executable("/opt/b/b", "b"));
    EXPECT_EQ(grouper.rememberedHome(again.id()), Grouper::Home::executable("/opt/e/e", "e"));
    EXPECT_EQ(grouper.rememberedHome(first.id()), Grouper::Home::executable("/opt/a/a", "a"));
    // Pid 1 returns with its old start time and the list has another order. Records must be found
    // by id, not by the position a process had in the last pass.
    rows = grouper.group({first, fresh, again, last}, {}, {});
    EXPECT_EQ(rowOf(rows, 1), "exe:/opt/a/a");
    EXPECT_EQ(rowOf(rows, 5), "exe:/opt/e/e");
}

TEST(Grouper, GuideMatchesFollowExecsAndKeepEndedProcessesUntilTrimmed)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    auto daemon = process(10, 1, "/usr/libexec/daemon");
    auto agent = process(11, 1, agentMain);
    auto tool = process(12, 1, "/opt/tools/tool");
    // Reads the current matches at each call and sorts them by pid, so the checks do not depend on
    // the order in which guideMatches yields them.
    auto entryIDs = [&grouper] {
        std::vector<std::pair<int, std::string>> ids;
        for (const auto& [key, match] : grouper.guideMatches())
            ids.emplace_back(key.pid, match.entry.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    using IDs = std::vector<std::pair<int, std::string>>;
    grouper.group({agent, daemon, tool}, {}, {}); // out of pid order
    EXPECT_EQ(entryIDs(), (IDs{{10, "daemon"}, {11, "agent"}}));

    // The agent ends and the daemon runs the tool: the ended agent keeps its match until it is trimmed.
    daemon.path = "/opt/tools/tool";
    daemon.name = "tool";
    grouper.group({daemon, tool}, {}, {});
    // Two kinds of leaving differ here: the absent agent keeps its match, while the daemon, which
    // is still running, loses its own at once because no entry names its new program.
    EXPECT_EQ(entryIDs(), (IDs{{11, "agent"}}));
    tool.path = "/usr/libexec/daemon";
    tool.name = "daemon";
    grouper.group({daemon, tool, tool}, {}, {}); // one process listed twice
    EXPECT_EQ(entryIDs(), (IDs{{11, "agent"}, {12, "daemon"}}));

    std::vector<ProcessSample> many{daemon, tool};
    for (int pid = 100; pid < 170; ++pid)
        many.push_back(process(pid, 1, "/opt/t/t" + std::to_string(pid)));
    // This pass only fills the memory: with 72 processes listed the limit is 72 + 18 + 64 = 154.
    // The next one lists two, which lowers the limit to 66 and drops the ended agent.
    grouper.group(many, {}, {});
    grouper.group({daemon, tool}, {}, {});
    EXPECT_EQ(entryIDs(), (IDs{{12, "daemon"}}));
}

TEST(Grouper, TrimsCachesOnlyWhenTheyOutgrowTheTable)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    std::vector<ProcessSample> many;
    for (int pid = 100; pid < 170; ++pid)
        many.push_back(process(pid, 1, "/opt/t/t" + std::to_string(pid)));
    grouper.group(many, {}, {});
    EXPECT_EQ(grouper.rememberedHomes(), 70u);
    grouper.group({many.begin(), many.begin() + 5}, {}, {}); // 70 <= 5 + 5 / 4 + 64: kept
    EXPECT_EQ(grouper.rememberedHomes(), 70u);
    grouper.group({many.begin(), many.begin() + 4}, {}, {}); // 70 > 69: trimmed to this pass
    EXPECT_EQ(grouper.rememberedHomes(), 4u);
    // Fills the memory again, since four homes would be kept. With 70, the empty pass that follows
    // exceeds its limit of 0 + 0 + 64 and clears homes and failed lookups alike.
    grouper.group(many, {}, {});
    grouper.group({}, {}, {});
    EXPECT_EQ(grouper.rememberedHomes(), 0u);
    EXPECT_EQ(grouper.unmatchedCount(), 0u);
}

TEST(Grouper, AsksForBundleFactsThroughTheProvider)
{
    Machine setup;
    Grouper grouper = setup.grouper();
    grouper.group({process(10, 1, fooMain), process(11, 1, fooMain)}, {}, {});
    int firstPass = setup.bundles->asked;
    EXPECT_GT(firstPass, 0);
    // These samples are built anew, but equal pids give equal start times, so they count as the
    // same processes. Two members in one row cost one lookup, not two.
    grouper.group({process(10, 1, fooMain), process(11, 1, fooMain)}, {}, {});
    EXPECT_EQ(setup.bundles->asked - firstPass, 1); // the row's facts; homes and matches are remembered
}
