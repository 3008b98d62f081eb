// The slow checks (startup items, new unsigned processes) and the type-level helpers of the alert engine.

#include "AlertScenario.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing;

// Everything about an entry follows from its label here: plistPath is built from it, and appPath
// is set only when an app name is given. displayName and programPath keep their defaults, so a
// test that depends on them sets them on the returned item.
StartupItem item(std::string label, StartupItem::Scope scope,
                 std::optional<std::string> appName = std::nullopt)
{
    StartupItem i;
    i.label = label;
    i.plistPath = "/etc/xdg/autostart/" + label + ".desktop";
    i.scope = scope;
    i.appName = appName;
    if (appName)
        i.appPath = "/usr/share/applications/" + *appName + ".desktop";
    return i;
}

// The second argument of noteStartupItems is the date stored in the event, the third the uptime
// that quiet periods count from. All calls share one engine and compare against the list left by
// the call before, so their order can't be changed.
TEST(AlertEngineStartupTest, TheFirstCheckRecordsAndLaterChecksAlertForNewItems)
{
    using Scope = StartupItem::Scope;
    AlertEngine engine(AlertRule::defaults(), 1);
    StartupItem known = item("org.example.sync", Scope::userAgent);
    // known has not been seen before either, yet nothing is raised: the first list is only a
    // baseline, otherwise a fresh engine would alert for everything already installed.
    EXPECT_TRUE(engine.noteStartupItems({known}, 1'800'000'000, 60).empty());

    StartupItem daemon = item("com.dropbox.helper", Scope::systemDaemon, "Dropbox");
    StartupItem agent = item("org.example.updater", Scope::userAgent);
    // known sits between the two new items, which shows that it is skipped and that events keep
    // the order of the list passed in.
    auto raised = engine.noteStartupItems({daemon, known, agent}, 1'800'000'600, 660);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].rule, AlertRule::ID::startupNew);
    EXPECT_EQ(raised[0].subject, "com.dropbox.helper");
    EXPECT_EQ(raised[0].title, "A new startup item was added");
    // The app name gives "Dropbox's helper" and the systemDaemon scope adds the part about every
    // user. agent has a user scope and no app name, so its detail falls back to the bare label.
    EXPECT_EQ(raised[0].detail, "Dropbox's helper \u00B7 for every user of this Mac");
    EXPECT_EQ(raised[0].bundlePath, "/usr/share/applications/Dropbox.desktop");
    EXPECT_FALSE(raised[0].groupID);
    EXPECT_DOUBLE_EQ(raised[0].at, 1'800'000'600);
    EXPECT_EQ(raised[1].detail, "org.example.updater");
    EXPECT_FALSE(raised[1].bundlePath);
    // An autostart entry's own Name comes first, as on the Startup Items screen.
    StartupItem chat = item("org.example.Chat", Scope::userAgent, "Chat");
    chat.displayName = "Chat";
    EXPECT_EQ(engine.noteStartupItems({daemon, known, agent, chat}, 0, 700).at(0).detail, "Chat");
    // The key is the rule's raw name, a colon and the subject. The alert at 660 set it to 660 +
    // 1800 = 2460; the call at 700 left it alone because daemon was already on the list.
    EXPECT_EQ(engine.quietUntil.at("startup.new:com.dropbox.helper"), 660 + 1800);

    // Nothing new: nothing. An item removed and added back is new again, quiet key or not.
    EXPECT_TRUE(engine.noteStartupItems({daemon, known, agent}, 0, 1260).empty());
    // Each call replaces the recorded list, so leaving daemon out here makes the engine forget it.
    // It then counts as new at 1900, although its key stays quiet until 2460.
    EXPECT_TRUE(engine.noteStartupItems({known, agent}, 0, 1860).empty());
    EXPECT_EQ(engine.noteStartupItems({known, agent, daemon}, 0, 1900).size(), 1u);

    // While the rule is off the list is only recorded.
    engine.rules[5].enabled = false;
    EXPECT_TRUE(engine.noteStartupItems({item("org.example.new", Scope::systemAgent)}, 0, 2500).empty());
    engine.rules[5].enabled = true;
    // The same item raises nothing once the rule is back on, because the call at 2500 already
    // recorded it. If a disabled rule skipped the recording, switching it on would alert for
    // everything added in the meantime.
    EXPECT_TRUE(engine.noteStartupItems({item("org.example.new", Scope::systemAgent)}, 0, 3100).empty());
}

TrustInfo trust(TrustInfo::Kind kind, bool odd)
{
    TrustInfo t;
    t.kind = kind;
    t.oddLocation = odd;
    return t;
}

// An alert needs a path, an unsigned or ad hoc signature, an odd location and no developer tool
// among the ancestors. The first row meets all of these, and the rows after it change one input at
// a time, so a failing row points at one condition.
TEST(AlertEngineNewProcessTest, WhoSetsOffAnUnsignedStartAlert)
{
    using Kind = TrustInfo::Kind;
    ProcessSample miner = proc(900, "miner", 50, "/tmp/.x/miner");
    ProcessSample shell = proc(800, "bash", 0, "/usr/bin/bash");
    struct Case {
        const char* name;
        ProcessSample process;
        TrustInfo trust;
        std::vector<ProcessSample> ancestors;
        bool alerts;
    };
    // Ancestors run from the parent upwards. In the row for the Claude agent the parent is a plain
    // shell and the process name is just a version number, so the match has to come from the path
    // of the grandparent.
    const Case cases[] = {
        {"unsigned in an odd place, started by a shell", miner, trust(Kind::unsigned_, true), {shell}, true},
        {"ad hoc counts as unsigned", miner, trust(Kind::adHoc, true), {shell}, true},
        {"signed", miner, trust(Kind::developerID, true), {shell}, false},
        {"in a usual place", miner, trust(Kind::unsigned_, false), {shell}, false},
        {"no path", proc(900, "miner", 50), trust(Kind::unsigned_, true), {shell}, false},
        {"parent is npm", miner, trust(Kind::unsigned_, true), {proc(1, "npm", 0)}, false},
        {"grandparent is a codex- binary",
         miner,
         trust(Kind::unsigned_, true),
         {shell, proc(2, "node", 0, "/home/u/.codex/bin/codex-x86_64-unknown-linux-musl")},
         false},
        {"the Claude agent's versions folder",
         miner,
         trust(Kind::unsigned_, true),
         {shell, proc(3, "2.0.1", 0, "/home/u/.local/share/claude/versions/2.0.1")},
         false},
        {"a build tool", miner, trust(Kind::unsigned_, true), {proc(4, "cc1", 0)}, false},
    };
    for (const Case& c : cases) {
        // A new engine for each row, because an alert for miner would otherwise keep the following
        // rows quiet for two hours and hide their result.
        AlertEngine engine(AlertRule::defaults(), 1);
        auto raised =
            engine.noteNewProcess(c.process, c.trust, std::nullopt, c.ancestors, 1'800'000'000, 100);
        EXPECT_EQ(raised.has_value(), c.alerts) << c.name;
    }

    // The input is that of the first row, which does alert, so only the disabled rule can be
    // holding it back.
    AlertEngine off({AlertRule{AlertRule::ID::unsignedStart, false, {}, {}}}, 1);
    EXPECT_FALSE(off.noteNewProcess(miner, trust(Kind::unsigned_, true), std::nullopt, {shell}, 0, 100));
}

// An alert silences both the path and the process name for 7200 s. The first one comes at 100, so
// both stay quiet through 7299 and are free again at 7300.
TEST(AlertEngineNewProcessTest, AlertTextsAndTwoHoursQuietPerPathAndPerName)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    TrustInfo unsignedOdd = trust(TrustInfo::Kind::unsigned_, true);
    ProcessSample shell = proc(800, "bash", 0, "/usr/bin/bash");
    ProcessSample miner = proc(900, "miner", 50, "/tmp/.x/miner");
    AppGroup group = app("exe:/tmp/.x/miner", "miner", {miner}, AppGroup::Kind::unknown);

    auto first = engine.noteNewProcess(miner, unsignedOdd, group, {shell}, 1'800'000'000, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rule, AlertRule::ID::unsignedStart);
    EXPECT_EQ(first->subject, "/tmp/.x/miner");
    EXPECT_EQ(first->title, "Take a look: miner just started");
    EXPECT_EQ(first->detail, "Not signed by a developer, and running from an unusual place");
    // The group passed in supplies groupID and bundlePath, while the subject is the path of the
    // process itself. Calls with std::nullopt for the group can still alert.
    EXPECT_EQ(first->groupID, "exe:/tmp/.x/miner");
    EXPECT_EQ(first->bundlePath, group.bundlePath);
    EXPECT_FALSE(first->actionTitle);
    EXPECT_DOUBLE_EQ(first->at, 1'800'000'000);

    // moved shares only its name with the first alert and stays quiet, so copying a program
    // elsewhere does not raise a second one. other shares only the folder, and that is not enough
    // to silence it.
    ProcessSample moved = proc(901, "miner", 50, "/dev/shm/miner");
    ProcessSample other = proc(902, "dropper", 50, "/tmp/.x/dropper");
    EXPECT_FALSE(engine.noteNewProcess(miner, unsignedOdd, group, {shell}, 0, 7299));
    EXPECT_FALSE(engine.noteNewProcess(moved, unsignedOdd, std::nullopt, {shell}, 0, 7299));
    EXPECT_TRUE(engine.noteNewProcess(other, unsignedOdd, std::nullopt, {shell}, 0, 7299));
    // This also shows that the attempts held back at 7299 did not extend the quiet period.
    EXPECT_TRUE(engine.noteNewProcess(miner, unsignedOdd, std::nullopt, {shell}, 0, 7300));

    // Ignoring extends the path's quiet period.
    engine.ignore(*first, 8000);
    // The alert at 7300 had set this key to 14500; ignoring at 8000 moves it to 8000 + 7200 =
    // 15200.
    EXPECT_EQ(engine.quietUntil.at("unsigned.start:/tmp/.x/miner"), 15200);
}

TEST(AlertEngineOwnProgramsTest, TheAppsOwnProgramsAndEntriesNeverRaiseAlerts)
{
    const std::string contents = "/home/ann/Apps/Quorvel.app/Contents";
    const TrustInfo unsignedOdd = trust(TrustInfo::Kind::unsigned_, true);
    const ProcessSample shell = proc(800, "bash", 0, "/usr/bin/bash");
    struct Case {
        const char* path;
        bool alerts;
    };
    // Programs are matched by their full path. The dropper row shows that lying inside the bundle
    // is not enough, and the /tmp row that the same layout under another root is not either.
    const Case programs[] = {
        {"/home/ann/Apps/Quorvel.app/Contents/MacOS/Quorvel", false},
        {"/home/ann/Apps/Quorvel.app/Contents/MacOS/QuorvelHelper", false},
        {"/home/ann/Apps/Quorvel.app/Contents/Helpers/quorvel", false},
        {"/home/ann/Apps/Quorvel.app/Contents/PlugIns/QuorvelWidgets", false},
        {"/home/ann/Apps/Quorvel.app/Contents/PlugIns/QuorvelIntents", false},
        // Named like ours, somewhere else or beside ours: judged as any program.
        {"/tmp/Quorvel.app/Contents/PlugIns/QuorvelWidgets", true},
        {"/home/ann/Apps/Quorvel.app/Contents/PlugIns/dropper", true},
    };
    for (const Case& c : programs) {
        AlertEngine engine(AlertRule::defaults(), 1);
        engine.own = OwnPrograms::inBundle(contents);
        // The process name is the same in every row, so the outcome can only depend on the path.
        const ProcessSample process = proc(900, "QuorvelWidgets", 1, c.path);
        EXPECT_EQ(engine.noteNewProcess(process, unsignedOdd, std::nullopt, {shell}, 0, 100).has_value(), c.alerts)
            << c.path;
    }

    struct Entry {
        const char* label;
        std::optional<std::string> program;
        bool alerts;
    };
    // A startup entry is exempt only when its label and its program both belong to the app. The
    // socket entry is the exception: it names no program, and its label alone is enough.
    const Entry entries[] = {
        {"app.vennicot.Quorvel", contents + "/MacOS/Quorvel", false},
        {"app.vennicot.helper.service", contents + "/MacOS/QuorvelHelper", false},
        {"app.vennicot.helper-recover.service", contents + "/MacOS/QuorvelHelper", false},
        {"app.vennicot.helper.socket", std::nullopt, false},
        // The app's label on an entry that starts something else, or starts nothing it names.
        {"app.vennicot.Quorvel", "/tmp/payload", true},
        {"app.vennicot.Quorvel", std::nullopt, true},
        {"app.vennicot.helper.service", std::nullopt, true},
        // The app's program under a label that is not the app's.
        {"org.example.launcher", contents + "/MacOS/Quorvel", true},
    };
    for (const Entry& e : entries) {
        AlertEngine engine(AlertRule::defaults(), 1);
        engine.own = OwnPrograms::inBundle(contents);
        // The empty list takes the place of the silent first check. Without it the entry below
        // would become the baseline and the rows that expect an alert would fail.
        engine.noteStartupItems({}, 0, 60);
        StartupItem added = item(e.label, StartupItem::Scope::userAgent);
        added.programPath = e.program;
        EXPECT_EQ(engine.noteStartupItems({added}, 0, 660).size(), e.alerts ? 1u : 0u)
            << e.label << " " << e.program.value_or("(none)");
    }

    // Outside a bundle (a test binary) nothing is the app's own.
    EXPECT_TRUE(OwnPrograms::inBundle({}).paths.empty());
}

TEST(AlertEngineHelpersTest, DeveloperStartersAreThe39Names)
{
    const auto& names = AlertEngine::developerStarters();
    // The exact count makes any name added or dropped show up here, while the loop samples only a
    // few of them.
    EXPECT_EQ(names.size(), 39u);
    for (const char* name : {"clang", "swift-plugin-server", "node", "npm", "dotnet", "mvn", "go"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_FALSE(AlertEngine::startedByDeveloperTool({}));
    // The process name is a meaningless "x", so these lines test the path alone: a claude-code
    // folder matches, and so does a file named exactly claude, but not one that merely begins with
    // it.
    EXPECT_TRUE(AlertEngine::startedByDeveloperTool({proc(1, "x", 0, "/opt/claude-code/cli")}));
    EXPECT_TRUE(AlertEngine::startedByDeveloperTool({proc(1, "x", 0, "/usr/local/bin/claude")}));
    EXPECT_FALSE(AlertEngine::startedByDeveloperTool({proc(1, "x", 0, "/usr/local/bin/claude-helper")}));
}

TEST(AlertEngineHelpersTest, FixPrefersTheVerdictsFindingElseABusyFirstProcess)
{
    // The first process of busy is at 30 and that of calmFirst at 24. The 90 of the second process
    // in calmFirst does not earn it a fix.
    AppGroup busy = app("org.example.Editor", "Editor", {proc(100, "editor", 30), proc(101, "helper", 60)});
    busy.safe.kind = SafeToQuit::yes;
    AppGroup calmFirst =
        app("org.example.Player", "Player", {proc(200, "player", 24), proc(201, "decoder", 90)});
    Machine machine;
    Snapshot s = machine.snapshot({busy, calmFirst});

    Finding memory;
    memory.id = "memoryPressure";
    memory.rule = RuleID::memoryPressure;
    memory.groupID = busy.id;
    Verdict v = verdict(HealthState::needsLook, memory);
    // The leading finding is about the same group but carries no action, so fix has to go on to
    // the others. The "Now" in the title tells this finding apart from one that fix builds itself.
    v.others = {cpuFinding(busy, "90% of a core", "Quit Editor Now")};

    auto chosen = AlertEngine::fix(busy.id, s, v);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->action->title, "Quit Editor Now");

    auto built = AlertEngine::fix(busy.id, s, verdict(HealthState::allGood));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->rule, RuleID::cpuCulprit);
    EXPECT_EQ(built->groupID, busy.id);
    ASSERT_TRUE(built->action);
    EXPECT_EQ(built->action->title, "Quit Editor");
    // A finding built on the spot has no earlier start to report, so it begins at the uptime of
    // the snapshot.
    EXPECT_DOUBLE_EQ(built->since, s.uptime);

    EXPECT_FALSE(AlertEngine::fix(calmFirst.id, s, verdict(HealthState::allGood)));
    EXPECT_FALSE(AlertEngine::fix("org.example.Gone", s, verdict(HealthState::allGood)));
}

TEST(AlertEngineHelpersTest, ShortTitleShortensOnlyTheBusyTab)
{
    // Only the tab title is cut down, to "Quit Tab"; other titles must come back unchanged, since
    // they name the app to quit.
    FixAction tab{FixAction::QuitApp{"com.google.Chrome", 1}, "Quit the Busy Tab", {}};
    FixAction app{FixAction::QuitApp{"org.example.Editor", 2}, "Quit Editor", {}};
    EXPECT_EQ(AlertEngine::shortTitle(tab), "Quit Tab");
    EXPECT_EQ(AlertEngine::shortTitle(app), "Quit Editor");
}

} // namespace
} // namespace quorvel
