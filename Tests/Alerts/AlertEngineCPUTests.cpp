// The CPU rule, the act-now alert and the come-back watch, replayed pass by pass on a fake clock.

#include "AlertScenario.hpp"

#include "QuorvelCore/Verdict/QuitRights.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing;

// The expected keys are built from this: quiet periods under cpu.app: and the id, findings under
// cpuCulprit: and the id.
const std::string editorID = "org.example.Editor";

// With a single process, the group's sum is exactly the figure passed in, in percent of one core.
AppGroup editor(double ofOneCore)
{
    return app(editorID, "Editor", {proc(100, "editor", ofOneCore)});
}

// Looks for the editor at 80 or more, the level of the default CPU rule, and otherwise reports
// that all is good. The finding's text says 85% whatever the real load.
Verdict editorVerdict(const Snapshot& s)
{
    for (const AppGroup& g : s.apps)
        if (g.id == editorID && g.cpuOfOneCore >= 80)
            return verdict(HealthState::needsLook, cpuFinding(g, "85% of a core", "Quit Editor"),
                           "Editor is busy.");
    return verdict(HealthState::allGood);
}

std::function<Snapshot(const Machine&)> editorAt(double ofOneCore)
{
    // The figure is captured by value because the returned function outlives this call. The
    // snapshot is made anew at every pass, so it carries the machine's current time.
    return [ofOneCore](const Machine& m) { return m.snapshot({editor(ofOneCore)}); };
}

TEST(AlertEngineCPUTest, FiresAfterItsHoldOncePerEpisodeAndNotAgainWithinTheCooldown)
{
    // The second argument scales the hold times; 1 leaves them at their full length.
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;

    // Pending from the first pass at 5 s; active once 120 s have passed.
    auto raised = replay(engine, machine, 120, 5, editorAt(85), editorVerdict);
    // At 120 s only 115 s have passed since the first pass at 5 s, so the hold is not yet over.
    EXPECT_TRUE(raised.empty());
    raised = replay(engine, machine, 5, 5, editorAt(85), editorVerdict);
    ASSERT_EQ(raised.size(), 1u);
    const AlertEvent first = raised[0].event;
    EXPECT_EQ(first.rule, AlertRule::ID::cpuApp);
    EXPECT_EQ(first.subject, editorID);
    EXPECT_EQ(first.title, "Editor is using a lot of CPU");
    EXPECT_EQ(first.detail, "85% of a core \u00B7 2 min");
    EXPECT_EQ(first.groupID, editorID);
    EXPECT_EQ(first.bundlePath, "/usr/share/applications/Editor.desktop");
    EXPECT_EQ(first.actionTitle, "Quit Editor");
    EXPECT_DOUBLE_EQ(first.at, 1'800'000'125.0);
    EXPECT_FALSE(first.isRead);
    // The key joins the rule's name and the subject, so each app has a quiet period of its own:
    // 1800 s counted from the alert at 125.
    EXPECT_EQ(engine.quietUntil.at("cpu.app:" + editorID), 125 + 1800);

    // The same episode never alerts again.
    EXPECT_TRUE(replay(engine, machine, 480, 5, editorAt(85), editorVerdict).empty());
    // 30 s under 48 (0.6 x 80) ends the episode, and the idle tracker goes with its latch.
    EXPECT_TRUE(replay(engine, machine, 35, 5, editorAt(10), editorVerdict).empty());
    // The load is low from the pass at 610, and the one at 640 completes the 30 s.
    EXPECT_TRUE(engine.cpu.empty());
    EXPECT_TRUE(engine.cpuAlertedFor.empty());

    // A new episode from 645 becomes active at 765 but waits for the quiet period, which ends at 1925.
    raised = replay(engine, machine, 1920 - machine.clock.uptime(), 5, editorAt(85), editorVerdict);
    EXPECT_TRUE(raised.empty());
    raised = replay(engine, machine, 5, 5, editorAt(85), editorVerdict);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 1925);
    // The minutes run from the start of the episode, not from when it became active: 1925 - 645 =
    // 1280 s, or 21 full minutes.
    EXPECT_EQ(raised[0].event.detail, "85% of a core \u00B7 21 min");
    EXPECT_NE(raised[0].event.id, first.id);
}

TEST(AlertEngineCPUTest, AnIgnoredAlertQuietsThatAppForTwoHoursAcrossEpisodes)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    auto raised = replay(engine, machine, 125, 5, editorAt(85));
    ASSERT_EQ(raised.size(), 1u);
    // Replaces the quiet period set by the alert itself, which would have ended at 1925: 130 +
    // 7200 = 7330.
    engine.ignore(raised[0].event, 130);
    EXPECT_EQ(engine.quietUntil.at("cpu.app:" + editorID), 7330);

    // Episodes come and go; none alerts before 7330, though 1800 s have long passed.
    for (int cycle = 0; cycle < 10; ++cycle) {
        // Forty seconds at 5% outlast the 30 s exit hold, so every round ends one episode and the
        // next 600 s start and activate another.
        EXPECT_TRUE(replay(engine, machine, 40, 5, editorAt(5)).empty());
        EXPECT_TRUE(replay(engine, machine, 600, 5, editorAt(90)).empty());
    }
    // The ten rounds end at 6525 with the load still high. The episode is therefore already
    // active, and the alert comes with the first pass at the end of the quiet period.
    raised = replay(engine, machine, 7330 - machine.clock.uptime(), 5, editorAt(90));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 7330);
}

TEST(AlertEngineCPUTest, WhatCountsTowardAGroupsSum)
{
    // At 95 this process would pass the level of 80 by itself. Once it is listed as normally busy,
    // its group is left with 20.
    ProcessSample indexer = proc(300, "tracker-miner-fs", 95);
    NormalBusyItem indexing;
    indexing.processes = {indexer.id()};

    std::vector<ProcessSample> idle;
    // Together these make 135% of a core, so the group would alert if such small shares were added
    // up.
    for (int i = 0; i < 150; ++i)
        idle.push_back(proc(1000 + i, "worker", 0.9));

    struct Case {
        const char* name;
        AppGroup group;
        bool alerts;
    };
    // The last case shows that shares are summed over a group: 60 + 30 = 90 passes the level
    // though neither process does alone.
    const Case cases[] = {
        {"normal-busy process never counts",
         app("org.example.Files", "Files", {indexer, proc(301, "files", 20)}), false},
        {"processes under 1 % never count", app("org.example.Farm", "Farm", idle), false},
        {"unmeasured processes never count",
         app("org.example.Blank", "Blank", {proc(400, "blank", std::nullopt)}), false},
        {"the system's catch-all row is skipped",
         app("macos", "macOS", {proc(500, "kworker", 99)}, AppGroup::Kind::macOS), false},
        {"subsystem rows are skipped",
         app("macos.spotlight", "Search", {proc(600, "find", 99)}, AppGroup::Kind::subsystem), false},
        {"a stray executable counts",
         app("exe:/opt/miner", "miner", {proc(700, "miner", 60), proc(701, "miner", 30)},
             AppGroup::Kind::unknown),
         true},
    };
    // A new engine and machine for every case, so no tracker or quiet period carries over into the
    // next.
    for (const Case& c : cases) {
        AlertEngine engine(AlertRule::defaults(), 1);
        Machine machine;
        auto raised = replay(engine, machine, 200, 5, [&](const Machine& m) {
            Snapshot s = m.snapshot({c.group});
            s.normalBusy = {indexing};
            return s;
        });
        EXPECT_EQ(raised.size(), c.alerts ? 1u : 0u) << c.name;
        // A group that does not qualify gets no tracker at all, rather than one that never becomes
        // active.
        EXPECT_EQ(engine.cpu.size(), c.alerts ? 1u : 0u) << c.name;
    }
}

TEST(AlertEngineCPUTest, DetailNamesTheGuidedProcessAndFastFans)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    ProcessSample renderer = proc(800, "chrome", 70);
    // 20 + 70 = 90 passes the level. The busier process is deliberately second: the detail names
    // it, while the offer depends on the first.
    AppGroup chrome = app("com.google.Chrome", "Google Chrome", {proc(801, "chrome", 20), renderer});
    GuideMatch match;
    match.entry.displayName = "Chrome Renderer";

    auto raised = replay(engine, machine, 300, 5, [&](const Machine& m) {
        Snapshot s = m.snapshot({chrome});
        // The guide is keyed by process id, and the matched display name takes the place of the
        // bare process name in the detail.
        s.guide[renderer.id()] = match;
        // These samples bring the last part of the detail; without them it ends at the minutes.
        s.system.heat.fans = {FanSample{3000, 1000, 5000}, FanSample{4500, 1000, 5000}};
        return s;
    });
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].event.title, "Chrome is using a lot of CPU");
    EXPECT_EQ(raised[0].event.detail, "Chrome Renderer \u00B7 2 min \u00B7 fans speeding up");
    // No verdict finding and a first process under 25 % of a core: no quit to offer, so the app's row.
    EXPECT_EQ(raised[0].event.actionTitle, "Show in Apps");
}

// A normal user cannot signal root's (or another user's) process: the alert offers the app's row instead.
TEST(AlertEngineCPUTest, QuitIsOfferedOnlyForProcessesTheUserMaySignal)
{
    struct Case {
        std::uint32_t user;
        std::uint32_t owner;
        const char* offer;
    };
    // Root's process and another user's are both out of reach for user 1000, while user 0 may
    // signal anyone's.
    for (const Case& c : {Case{1000, 0, "Show in Apps"}, Case{1000, 1001, "Show in Apps"},
                          Case{1000, 1000, "Quit fuzz-json"}, Case{0, 1001, "Quit fuzz-json"}}) {
        SCOPED_TRACE(std::to_string(c.user) + " " + std::to_string(c.owner));
        AlertEngine engine(AlertRule::defaults(), 1);
        Machine machine;
        ProcessSample fuzzer = proc(300, "fuzz-json", 95);
        fuzzer.uid = c.owner;
        AppGroup stray = app("exe:fuzz-json", "fuzz-json", {fuzzer}, AppGroup::Kind::unknown);
        // Without a main process, the right to quit has to be judged from the group's own process.
        stray.mainPID.reset();
        // Set before the replay because the offer is settled when the alert is raised. It must
        // still hold for the call to fix below, which is checked against the same offer.
        QuitRights::setUserForTesting(c.user);
        auto raised = replay(engine, machine, 130, 5, [&](const Machine& m) { return m.snapshot({stray}); });
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].event.actionTitle, c.offer);
        std::optional<Finding> fix =
            AlertEngine::fix(stray.id, machine.snapshot({stray}), verdict(HealthState::allGood));
        // The override is not tied to the engine, so it is lifted here and does not reach later
        // tests.
        QuitRights::setUserForTesting(std::nullopt);
        ASSERT_TRUE(fix);
        // A fix is returned in every case; only its action is missing when the user may not signal
        // the process.
        EXPECT_EQ(fix->action.has_value(), std::string(c.offer) != "Show in Apps");
    }
}

TEST(AlertEngineCPUTest, AGroupThatLeavesLosesItsTrackerAndLatch)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    ASSERT_EQ(replay(engine, machine, 130, 5, editorAt(85)).size(), 1u);
    EXPECT_EQ(engine.cpuAlertedFor.count(editorID), 1u);
    // A single pass without the group is enough. The 30 s exit hold applies to a group that is
    // still there but quiet.
    replay(engine, machine, 5, 5, [](const Machine& m) { return m.snapshot({}); });
    EXPECT_TRUE(engine.cpu.empty());
    EXPECT_TRUE(engine.cpuAlertedFor.empty());
}

TEST(AlertEngineCPUTest, TimeScaleShortensHoldsButNotQuietPeriods)
{
    AlertEngine engine(AlertRule::defaults(), 0.1);
    Machine machine;
    // Hold 120 x 0.1 = 12 s: active at the pass of 13 s (pending since 1 s).
    auto raised = replay(engine, machine, 13, 1, editorAt(85));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 13);
    // Exit hold 3 s; a new episode soon after still waits the full 1800 s.
    replay(engine, machine, 5, 1, editorAt(0));
    // The new episode is active from the pass at 48, so only the quiet period holds it back here.
    EXPECT_TRUE(replay(engine, machine, 1700, 10, editorAt(85)).empty());
    raised = replay(engine, machine, 200, 10, editorAt(85));
    ASSERT_EQ(raised.size(), 1u);
    // Passes every 10 s from 28: the first one past the quiet period's end at 1813.
    EXPECT_EQ(raised[0].uptime, 1818);
}

TEST(AlertEngineCPUTest, ChangedLevelKeepsTheActiveEpisodeUntilUnderTheNewExit)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    ASSERT_EQ(replay(engine, machine, 130, 5, editorAt(85)).size(), 1u);
    // The level can change between passes without a new engine. 85 is now far below the entry
    // level, but an active episode is measured against the exit level of 0.6 x 200.
    engine.rules[0].threshold = 200; // exit level now 120
    // These passes run from 135 to 155, only 20 s under the exit level; the one at 165 makes it 30
    // and ends the episode.
    replay(engine, machine, 25, 5, editorAt(85));
    EXPECT_TRUE(engine.cpu.at(editorID).isActive());
    replay(engine, machine, 10, 5, editorAt(85));
    EXPECT_TRUE(engine.cpu.empty());
}

TEST(AlertEngineCPUTest, ARuleThatIsOffOrHasNoLevelLeavesItsTrackersAlone)
{
    // One rule is switched off and the other is on without a level. Both have a hold of 120 s, so
    // the 300 s below would be long enough for an alert.
    for (AlertRule cpu : {AlertRule{AlertRule::ID::cpuApp, false, 80.0, 120.0},
                          AlertRule{AlertRule::ID::cpuApp, true, std::nullopt, 120.0}}) {
        AlertEngine engine({cpu}, 1);
        Machine machine;
        EXPECT_TRUE(replay(engine, machine, 300, 5, editorAt(85)).empty());
        EXPECT_TRUE(engine.cpu.empty());
    }
}

TEST(AlertEngineActNowTest, OncePerEntryAndAtMostOncePerCooldown)
{
    // No rules are given: the act-now alert follows from the verdict and needs none.
    AlertEngine engine({}, 1);
    Machine machine;
    AppGroup g = editor(300);
    Finding finding = cpuFinding(g, "300% of a core", "Quit Editor");
    Verdict actNow = verdict(HealthState::actNow, finding, "Editor is slowing your Mac down.");
    Verdict needsLook = verdict(HealthState::needsLook, finding);

    // Changes only the verdict between calls; engine, clock and group stay the same, so the times
    // add up from one call to the next.
    auto run = [&](const Verdict& v, double seconds) {
        return replay(
            engine, machine, seconds, 5, [&](const Machine& m) { return m.snapshot({g}); },
            [&](const Snapshot&) { return v; });
    };
    // Twelve passes in the same state give one alert, since only entering the state counts.
    auto raised = run(actNow, 60);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].event.rule, AlertRule::ID::actNow);
    EXPECT_EQ(raised[0].event.subject, "");
    // The title is the verdict's sentence without its full stop.
    EXPECT_EQ(raised[0].event.title, "Editor is slowing your Mac down");
    EXPECT_EQ(raised[0].event.detail, "300% of a core");
    EXPECT_EQ(raised[0].event.groupID, editorID);
    EXPECT_EQ(raised[0].event.bundlePath, g.bundlePath);
    EXPECT_EQ(raised[0].event.actionTitle, "Quit Editor");

    // Out and back in within ten minutes: quiet.
    EXPECT_TRUE(run(needsLook, 300).empty());
    // The state is entered again at 365 and left after 560, before the ten minutes from the first
    // alert are over. Staying in it raises nothing later either.
    EXPECT_TRUE(run(actNow, 200).empty());
    // Out and in again after the cooldown: a new alert, here without a finding.
    EXPECT_TRUE(run(needsLook, 1800).empty());
    Verdict bare = verdict(HealthState::actNow, std::nullopt, "Your Mac is struggling.");
    // One pass is enough, so this alert has no hold. Without a finding there is no app to name and
    // nothing to offer.
    raised = run(bare, 5);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].event.title, "Your Mac is struggling");
    EXPECT_EQ(raised[0].event.detail, "Nothing needs you.");
    EXPECT_FALSE(raised[0].event.groupID);
    EXPECT_FALSE(raised[0].event.actionTitle);
}

TEST(AlertEngineComeBackTest, ABusyAgainAlertWithinTheWatchOnly)
{
    // The CPU rule is off: a returning finding the user asked about alerts anyway. The watch lasts an hour of
    // real time at any time scale.
    AlertEngine engine({AlertRule{AlertRule::ID::cpuApp, false, 80.0, 120.0}}, 0.1);
    Machine machine;
    AppGroup g = editor(90);
    Finding finding = cpuFinding(g, "90% of a core", "Quit Editor");
    engine.quietUntil["cpu.app:back:" + finding.id] = 1e9; // no quiet period stands in the way

    engine.watchForReturn(finding.id, "Editor", 0);
    // This finding never returns, so its watch shows what happens to one that simply runs out.
    engine.watchForReturn("cpuCulprit:org.example.Other", "Other", 0);
    // One second inside the hour. Had the watch been scaled by 0.1 like the holds, it would have
    // ended at 360.
    machine.clock.advance(3599);
    Verdict back = verdict(HealthState::needsLook, finding);
    // The alert comes with the first pass that shows the finding again, without any hold.
    auto events = engine.evaluate(machine.snapshot({g}), back);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rule, AlertRule::ID::cpuApp);
    EXPECT_EQ(events[0].subject, "back:cpuCulprit:" + editorID);
    EXPECT_EQ(events[0].title, "Editor is busy again");
    EXPECT_EQ(events[0].detail, "90% of a core");
    EXPECT_EQ(events[0].groupID, editorID);
    EXPECT_EQ(events[0].bundlePath, g.bundlePath);
    EXPECT_EQ(events[0].actionTitle, "Quit Editor");
    // The watch is used up; the other one is still armed until it runs out.
    EXPECT_FALSE(engine.comeBack.count(finding.id));
    EXPECT_TRUE(engine.comeBack.count("cpuCulprit:org.example.Other"));
    EXPECT_TRUE(engine.evaluate(machine.snapshot({g}), back).empty());

    // At 3601 the hour is over, and the remaining watch is dropped even though the verdict is all
    // good.
    machine.clock.advance(2);
    engine.evaluate(machine.snapshot({g}), verdict(HealthState::allGood));
    EXPECT_TRUE(engine.comeBack.empty());
}

TEST(AlertEngineComeBackTest, AFindingBackTooLateRaisesNothingAndEndsItsWatch)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    // At 10% the group stays far below the CPU rule's level, so an alert here could only come from
    // the watch.
    AppGroup g = editor(10);
    Finding finding = cpuFinding(g, "90% of a core", "Quit Editor");
    engine.watchForReturn(finding.id, "Editor", 0);
    machine.clock.advance(3601);
    EXPECT_TRUE(engine.evaluate(machine.snapshot({g}), verdict(HealthState::needsLook, finding)).empty());
    EXPECT_TRUE(engine.comeBack.empty());
}

} // namespace
} // namespace quorvel
