/*
 * Feeds made-up machine snapshots through the verdict engine and checks the health state,
 * headline, events and findings that come out. Small builders start from a calm snapshot and
 * change one part of it, then `every` and `then` string the snapshots into timed steps that
 * `replay` runs through one engine, comparing each expectation on the way. The engine remembers
 * runs, holds and trails between passes, so a test starts with a fresh engine and passes it rising
 * times. Tests that need to look closer call `evaluate` directly or inspect the returned verdicts.
 */
#include "Verdict/Scenario.hpp"

#include "QuorvelCore/Verdict/QuitRights.hpp"
#include "QuorvelCore/Verdict/VerdictEngine.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = VerdictEvent::Kind;

namespace {

const std::string editorID = "com.example.editor";

// The editor app with one process at `ofOneCore` percent of a core (share `share`).
Snapshot editorAt(double t, double ofOneCore, double share)
{
    // Everything not set here keeps its calm value, so a finding can only come from the editor.
    // The callers mostly pass a share of one eighth of the core percentage, as on eight cores: 90
    // / 8 = 11.25.
    Snapshot s = calm(t);
    AppGroup editor = app(editorID, "Editor", {proc(10, "Editor", ofOneCore, share)});
    editor.safe = SafeVerdict{SafeToQuit::yes, "Yes"};
    s.apps = {editor};
    return s;
}

Snapshot withPressure(double t, MemoryPressure pressure)
{
    Snapshot s = calm(t);
    s.system.memory.pressure = pressure;
    return s;
}

Snapshot withDisk(double t, std::uint64_t total, std::uint64_t free)
{
    Snapshot s = calm(t);
    s.system.disk = DiskSample{total, free};
    return s;
}

// Decimal gigabytes, in line with the byte limits in the thresholds: 5 GB there is 5'000'000'000.
constexpr std::uint64_t GB = 1'000'000'000ull;

} // namespace

TEST(VerdictScenario, NeedsALookRaisedEndedAndSettled)
{
    VerdictEngine engine;
    // `every` makes one step per period with both ends included, and its expectation belongs to
    // the last step, here t = 180. A share of 11.25 is below the app level of 25, so it is the
    // long run of the single process that raises this finding.
    auto steps = then(every(
                          0, 180, 2, [](double t) { return editorAt(t, 90, 11.25); },
                          Expect{HealthState::needsLook,
                                 "Editor has been working hard for 3 minutes.",
                                 false,
                                 {Kind::started}}),
                      every(182, 362, 2, [](double t) { return editorAt(t, 0, 0); }));
    // Both halves have 91 steps, 182 in all, so the step at index i is at t = 2 * i. Here 182 - 62
    // = 120, which is t = 240. Changing either range shifts these offsets.
    steps[steps.size() - 62].expect =
        Expect{HealthState::needsLook, "", false, {}}; // t = 240: exit hold not over
    // The first calm reading is at 182, so the 60 s exit hold is over at 242. The finding ends
    // there, but the state stays up and the third field turns true: nothing is wrong any more, yet
    // the state is still held.
    steps[steps.size() - 61].expect =
        Expect{HealthState::needsLook, "Editor has calmed down.", true, {Kind::ended}}; // t = 242
    // The state waits another 120 s after the finding has gone. Counted from 242 that is 118 s
    // here, one pass too early, and 120 s at t = 362.
    steps[steps.size() - 2].expect = Expect{HealthState::needsLook, "", true, {}};      // t = 360
    steps.back().expect = Expect{HealthState::allGood, "Your Mac is fine. Nothing needs you.", false, {}};
    auto verdicts = replay(engine, steps);

    auto events = allEvents(verdicts);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].title, "Editor started using a lot of CPU");
    EXPECT_EQ(events[0].findingID, "cpuCulprit:" + editorID);
    // The wall clock of the scenario is 1'800'000'000 plus the uptime, so this is t = 180, when
    // the finding was raised and not when the run began.
    EXPECT_EQ(events[0].at, 1'800'000'180.0);
    EXPECT_EQ(events[1].title, "Editor calmed down");
    // The length counts from the start of the busy run: 0 to 242 s gives 4 minutes. Counted from
    // the started event at 180 it would be about one.
    EXPECT_EQ(events[1].detail, "It lasted 4 minutes.");
    EXPECT_EQ(events[1].findingID, events[0].findingID);
    EXPECT_NE(events[0].id, events[1].id);
}

TEST(VerdictScenario, ActNowFallsBackToNeedsALookUnderTheSameIdAfterTheHold)
{
    VerdictEngine engine;
    // The inner lambda captures `p` by value because it outlives the call that made it; a
    // reference would dangle once `pressure` returned.
    auto pressure = [](MemoryPressure p) { return [p](double t) { return withPressure(t, p); }; };
    auto steps =
        every(0, 300, 2, pressure(MemoryPressure::warning),
              Expect{HealthState::needsLook, "Your Mac is running low on memory.", false, {Kind::started}});
    // Going from warning to critical raises the state but lists no second started event, because
    // it is the same finding getting worse.
    steps = then(steps, every(302, 332, 2, pressure(MemoryPressure::critical),
                              Expect{HealthState::actNow, "Your Mac has run out of memory.", false, {}}));
    steps = then(steps, every(334, 452, 2, pressure(MemoryPressure::warning)));
    // The headline already speaks of the milder warning while the state is still actNow. This
    // pass, 120 s after the first warning reading at 334, is where the hold before a lower state
    // begins.
    steps = then(steps, every(454, 454, 2, pressure(MemoryPressure::warning),
                              Expect{HealthState::actNow, "Your Mac is running low on memory.", false, {}}));
    steps = then(steps, every(456, 512, 2, pressure(MemoryPressure::warning),
                              Expect{HealthState::actNow, "", false, {}}));
    // Stepping down to a lower state that is not all good takes 60 s: 454 + 60 = 514. The pass at
    // 512 is only 58 s in and must still say actNow.
    steps = then(steps, every(514, 514, 2, pressure(MemoryPressure::warning),
                              Expect{HealthState::needsLook, "", false, {}}));
    auto verdicts = replay(engine, steps);
    // The critical run is dated from its own start, not from the warning run's.
    const Verdict& critical = verdicts[166]; // t = 332
    ASSERT_TRUE(critical.primary);
    EXPECT_EQ(critical.primary->since, 302);
    EXPECT_EQ(critical.primary->state, HealthState::actNow);
}

TEST(VerdictScenario, CalmStretchIsTimedFromItsFirstCalmerPassAcrossStates)
{
    VerdictEngine engine;
    // Disk space needs no sustained run, so a single pass is enough to raise the finding.
    auto steps = every(
        0, 0, 2, [](double t) { return withDisk(t, 100 * GB, 3 * GB); },
        Expect{HealthState::actNow, "Your disk is almost full.", false, {Kind::started}});
    // 12 GB of 200 GB is only worth a look, so the calmer stretch starts at t = 2 even though a
    // finding remains.
    steps = then(steps, every(
                            2, 40, 2, [](double t) { return withDisk(t, 200 * GB, 12 * GB); },
                            Expect{HealthState::actNow, "Your disk is getting full.", false, {}}));
    steps = then(steps, every(
                            42, 120, 2, [](double t) { return withDisk(t, 500 * GB, 200 * GB); },
                            Expect{HealthState::actNow, "Things are settling down.", true, {}}));
    // 120 s after t = 2. Had the timer started again when the disk finding vanished at 42, all
    // good would not come before 162.
    steps = then(steps, every(
                            122, 122, 2, [](double t) { return withDisk(t, 500 * GB, 200 * GB); },
                            Expect{HealthState::allGood, "", false, {}}));
    replay(engine, steps);
}

TEST(VerdictScenario, ARepeatOfTheShownStateRestartsTheHold)
{
    VerdictEngine engine;
    auto bad = [](double t) { return withDisk(t, 100 * GB, 3 * GB); };
    auto fine = [](double t) { return withDisk(t, 500 * GB, 200 * GB); };
    auto steps = then(every(0, 0, 2, bad), every(2, 100, 2, fine));
    // One bad pass when the calm stretch from 2 to 100 is 98 s old. It must throw that time away,
    // or the state would drop at 122.
    steps = then(steps, every(102, 102, 2, bad));
    steps = then(steps, every(104, 222, 2, fine, Expect{HealthState::actNow, "", true, {}}));
    // The new stretch starts at 104, so all good is due at 104 + 120 = 224.
    steps = then(steps, every(224, 224, 2, fine, Expect{HealthState::allGood, "", false, {}}));
    replay(engine, steps);
}

TEST(VerdictScenario, DiskFindingIsDatedFromWhenItWasFirstSeen)
{
    VerdictEngine engine;
    // Passes are 10 s apart here, so index 30 is t = 300. The finding ends on the first roomy pass
    // at 310, without an exit hold, and 310 s is reported as 5 minutes.
    auto steps = then(every(0, 300, 10, [](double t) { return withDisk(t, 200 * GB, 12 * GB); }),
                      every(310, 310, 10, [](double t) { return withDisk(t, 500 * GB, 200 * GB); }));
    auto verdicts = replay(engine, steps);
    ASSERT_TRUE(verdicts[30].primary);
    EXPECT_EQ(verdicts[30].primary->since, 0);
    ASSERT_EQ(verdicts.back().events.size(), 1u);
    EXPECT_EQ(verdicts.back().events[0].title, "The disk has room again");
    EXPECT_EQ(verdicts.back().events[0].detail, "It lasted 5 minutes.");
}

TEST(VerdictScenario, HeatComesAfterTheProcessorThatCausesIt)
{
    auto hotFans = [](double t, bool busyProcess) {
        // The share is set to 0.5 instead of an eighth of 90, which keeps the processor score
        // tiny. The order below therefore has to hold even for a weak processor finding.
        Snapshot s = busyProcess ? editorAt(t, 90, 0.5) : calm(t);
        s.system.heat.fans = {FanSample{5000, 1000, 5000}};
        return s;
    };
    VerdictEngine withCPU;
    auto verdicts = replay(withCPU, every(0, 180, 2, [&](double t) { return hotFans(t, true); }));
    const Verdict& both = verdicts.back();
    ASSERT_TRUE(both.primary);
    EXPECT_EQ(both.primary->rule, RuleID::cpuCulprit);
    EXPECT_EQ(both.primary->score, 1);
    ASSERT_EQ(both.others.size(), 1u);
    EXPECT_EQ(both.others[0].rule, RuleID::heat);
    // The same fans score 100 when nothing else is wrong. Beside a processor finding heat gets
    // half of that finding's score, 0.5 against 1, so the cause stays in front of its effect.
    EXPECT_EQ(both.others[0].score, 0.5);
    EXPECT_TRUE(both.others[0].fansOnly);

    VerdictEngine heatOnly;
    verdicts = replay(heatOnly, every(0, 180, 2, [&](double t) { return hotFans(t, false); }));
    ASSERT_TRUE(verdicts.back().primary);
    EXPECT_EQ(verdicts.back().primary->rule, RuleID::heat);
    EXPECT_EQ(verdicts.back().primary->score, 100); // fan at the top of its range
    EXPECT_EQ(verdicts.back().headline, "Your fans are working hard.");
}

TEST(VerdictScenario, CriticalHeatActsAtOnceAndHoldsForTheExitTime)
{
    VerdictEngine engine;
    auto thermal = [](ThermalLevel level) {
        // Captured by value, since `level` is gone by the time the returned lambda runs.
        return [level](double t) {
            Snapshot s = calm(t);
            s.system.heat.thermal = level;
            return s;
        };
    };
    auto steps = every(
        0, 0, 2, thermal(ThermalLevel::critical),
        Expect{
            HealthState::actNow, "Your Mac is too hot and is slowing itself down.", false, {Kind::started}});
    steps = then(
        steps, every(2, 120, 2, thermal(ThermalLevel::nominal), Expect{HealthState::actNow, "", false, {}}));
    // Nominal readings begin at 2, so the finding ends at 2 + 120 = 122. The state is still held
    // after that, which is why it stays actNow with the third field true.
    steps = then(steps, every(122, 122, 2, thermal(ThermalLevel::nominal),
                              Expect{HealthState::actNow, "Things are settling down.", true, {Kind::ended}}));
    replay(engine, steps);
}

TEST(VerdictScenario, BatteryDrainFromTheTrail)
{
    auto onBattery = [](double t, double percent, bool unplugged) {
        Snapshot s = calm(t);
        BatterySample b;
        b.percent = percent;
        b.onBattery = unplugged;
        s.system.battery = b;
        AppGroup player = app("org.example.player", "Player", {proc(20, "Player", 30)});
        player.watts = 0.5;
        s.apps = {player};
        return s;
    };
    VerdictEngine engine;
    // The charge falls 3 points in 600 s. At 590 the trail is still shorter than the 600 s window,
    // so nothing may be reported although the battery is already dropping at the full rate.
    auto steps = every(
        0, 590, 10, [&](double t) { return onBattery(t, 80 - 3 * t / 600, true); },
        Expect{HealthState::allGood, "", false, {}});
    steps = then(
        steps, every(
                   600, 600, 10, [&](double t) { return onBattery(t, 77, true); },
                   Expect{HealthState::needsLook, "Your battery is draining fast.", false, {Kind::started}}));
    auto verdicts = replay(engine, steps);
    // A reference into `verdicts`, so it must not be used after `verdicts` is assigned again
    // below. The score is the hourly rate: 3 points in 600 s is 18 in 3600 s.
    const Finding& drain = *verdicts.back().primary;
    EXPECT_DOUBLE_EQ(drain.score, 18);
    EXPECT_EQ(drain.detail, "It's dropping about 18% an hour, with 77% left.");
    EXPECT_EQ(drain.shortText, "About 18% an hour");
    EXPECT_EQ(drain.groupID, "org.example.player"); // 0.5 W is not named, but the group is carried
    // Dated from the pass that completed the window, not from the start of the trail.
    EXPECT_EQ(drain.since, 600);

    // Plugging in clears the trail: the next stretch needs a whole window again.
    replay(engine, every(610, 610, 10, [&](double t) { return onBattery(t, 77, false); }));
    // The charge is flat at 60, but a trail that still held the 77 from t = 600 would show 17
    // points lost by t = 1200, about 102% an hour, and raise a false finding.
    verdicts = replay(engine, every(620, 1210, 10, [&](double t) { return onBattery(t, 60, true); }));
    EXPECT_TRUE(verdicts[58].others.empty() && !verdicts[58].primary); // t = 1200: 580 s of trail
}

TEST(VerdictEngine, DiskTable)
{
    struct Case {
        std::uint64_t total, free;
        std::optional<HealthState> state;
    };
    // The pairs separate the byte limits from the fractions. 4% free is actNow at 4 GB but only
    // needsLook at 40 GB, and 40 GB is fine on a 500 GB disk. 10 GB of 1000 GB is above the 5 GB
    // limit, so its 1% must trigger. With a total of 0 there is no fraction, and the free bytes
    // alone decide.
    for (const Case& c :
         {Case{100 * GB, 4 * GB, HealthState::actNow}, Case{1000 * GB, 10 * GB, HealthState::actNow},
          Case{200 * GB, 12 * GB, HealthState::needsLook}, Case{1000 * GB, 40 * GB, HealthState::needsLook},
          Case{500 * GB, 40 * GB, std::nullopt}, Case{0, 20 * GB, std::nullopt},
          Case{0, 3 * GB, HealthState::actNow}}) {
        VerdictEngine engine;
        Verdict v = engine.evaluate(withDisk(5, c.total, c.free));
        SCOPED_TRACE(std::to_string(c.free / GB) + " GB free of " + std::to_string(c.total / GB));
        // An assert and not an expect, because the lines below read `v.primary` and need it to be
        // set whenever the case names a state.
        ASSERT_EQ(v.primary.has_value(), c.state.has_value());
        if (c.state) {
            EXPECT_EQ(v.primary->state, *c.state);
            EXPECT_EQ(v.primary->score, *c.state == HealthState::actNow ? 300 : 30);
        }
    }
}

TEST(VerdictEngine, ProcessTrackersLiveOnlyWhileTheyMatter)
{
    VerdictEngine engine;
    engine.evaluate(editorAt(0, 60, 7.5)); // at processExit or above: tracked, but never pending
    EXPECT_TRUE(engine.processTrackers().empty());
    // High enough to start a run, so the tracker has to survive to the next pass even though no
    // finding exists yet.
    engine.evaluate(editorAt(2, 85, 10.6));
    EXPECT_EQ(engine.processTrackers().size(), 1u);
    engine.evaluate(calm(4)); // the process is gone
    EXPECT_TRUE(engine.processTrackers().empty());
}

TEST(VerdictEngine, NormalBusyProcessesAreLeftOutOfSumsAndTrackers)
{
    Snapshot s = calm(0);
    ProcessSample indexer = proc(30, "indexer", 300, 37.5);
    ProcessSample idleHelper = proc(31, "helper", 0.5, 0.06);
    s.apps = {app("macos.Spotlight", "Spotlight", {indexer, idleHelper}, AppGroup::Kind::subsystem)};
    // The exemption lists processes by id, so the ids are taken from the very samples placed in
    // the app group above.
    s.normalBusy = {NormalBusyItem("spotlight", "Spotlight is indexing new files", "", std::nullopt,
                                   "macos.Spotlight", std::nullopt, {indexer.id(), idleHelper.id()}, 0, 300,
                                   "")};
    VerdictEngine engine;
    // 300 s is well past the 180 s after which a lone busy process is reported, so silence here
    // comes from the exemption and not from a short run. The snapshot is reused, so its uptime has
    // to be moved on by hand.
    for (double t = 0; t <= 300; t += 2) {
        s.uptime = t;
        Verdict v = engine.evaluate(s);
        EXPECT_FALSE(v.primary);
    }
    EXPECT_TRUE(engine.processTrackers().empty());
    EXPECT_TRUE(engine.appTrackers().empty()); // 0.06 % counted, far below the tracker level
}

TEST(VerdictEngine, MacWideLoadMakesCPUFindingsActNowOnlyWhenHot)
{
    auto busyMac = [](double t, ThermalLevel thermal) {
        Snapshot s = editorAt(t, 760, 95);
        s.system.cpu.total = 95;
        s.system.heat.thermal = thermal;
        return s;
    };
    for (auto [thermal, expected] : {std::pair{ThermalLevel::fair, HealthState::needsLook},
                                     std::pair{ThermalLevel::serious, HealthState::actNow}}) {
        VerdictEngine engine;
        auto verdicts = replay(engine, every(0, 300, 2, [&](double t) { return busyMac(t, thermal); }));
        const Verdict& last = verdicts.back();
        // With serious heat another finding may come first, so the processor finding is looked up
        // in both places. The pointer leads into `last` and is valid only as long as `verdicts`
        // is.
        const Finding* cpu =
            last.primary && last.primary->rule == RuleID::cpuCulprit ? &*last.primary : nullptr;
        for (const Finding& other : last.others)
            if (other.rule == RuleID::cpuCulprit)
                cpu = &other;
        ASSERT_TRUE(cpu);
        EXPECT_EQ(cpu->state, expected);
        EXPECT_EQ(cpu->headline, "Editor is slowing your Mac down.");
    }
}

// Two copies of one app running from two folders share a group id. The idle copy, listed after the busy one
// in the same pass, must not keep dropping the busy copy's run.
TEST(VerdictEngine, AnIdleSecondCopyDoesNotHideABusyApp)
{
    auto twoCopies = [](double t) {
        Snapshot s = calm(t);
        // 30 is above the app share level of 25, which must last 120 s, so the final pass at t =
        // 120 is the first that can raise the finding. One reset by the idle copy would leave it
        // unraised.
        AppGroup busy = app(editorID, "Editor", {proc(40, "Editor", 240, 30)});
        busy.bundlePath = "/Applications/Editor.app";
        AppGroup idle = app(editorID, "Editor", {proc(41, "Editor", 8, 1)});
        idle.bundlePath = "/home/me/Applications/Editor.app";
        s.apps = {busy, idle};
        return s;
    };
    VerdictEngine engine;
    auto verdicts = replay(engine, every(0, 120, 2, twoCopies));
    const Verdict& last = verdicts.back();
    ASSERT_TRUE(last.primary);
    EXPECT_EQ(last.primary->id, "cpuCulprit:" + editorID);
    EXPECT_EQ(last.primary->headline, "Editor is slowing your Mac down.");
    EXPECT_TRUE(last.others.empty());
    ASSERT_EQ(last.events.size(), 1u);
    // The event has to point at the busy copy; the shared group id alone cannot tell the two
    // folders apart.
    EXPECT_EQ(last.events[0].bundlePath, "/Applications/Editor.app");
}

TEST(VerdictEngine, NormalWorkEndsWithAnEventOnlyWhenItLastedAMinute)
{
    auto indexing = [](double t, double since) {
        Snapshot s = calm(t);
        s.normalBusy = {NormalBusyItem("spotlight", "Spotlight is indexing new files",
                                       "Usually done within the hour", std::nullopt, "macos.Spotlight",
                                       std::nullopt, {}, since, 40, "")};
        return s;
    };
    VerdictEngine engine;
    // The work lasts from 0 to 46 s, less than a minute, so it ends without an event.
    auto verdicts = replay(engine, then(every(0, 44, 2, [&](double t) { return indexing(t, 0); }),
                                        every(46, 46, 2, [](double t) { return calm(t); })));
    EXPECT_TRUE(allEvents(verdicts).empty());

    // The same engine carries on at a later time. The item says it began at 100, and it is gone at
    // 700, which gives the 600 s checked below.
    verdicts = replay(engine, then(every(100, 698, 2, [&](double t) { return indexing(t, 100); }),
                                   every(700, 700, 2, [](double t) { return calm(t); })));
    auto events = allEvents(verdicts);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::normalEnded);
    EXPECT_EQ(events[0].normalDuration, 600);
    EXPECT_EQ(events[0].title, "Spotlight finished indexing");
    EXPECT_EQ(events[0].detail, "Busy for 10 minutes. That's normal.");
    EXPECT_EQ(events[0].groupID, "macos.Spotlight");
}

TEST(VerdictEngine, AllGoodHeadlineFollowsTheWholeMachine)
{
    // The two loads lie on either side of the level where the wording changes. Neither raises a
    // finding, so only the headline differs.
    for (auto [cpu, headline] : {std::pair{75.0, "Your Mac is busy, but nothing needs you."},
                                 std::pair{59.0, "Your Mac is fine. Nothing needs you."}}) {
        VerdictEngine engine;
        Snapshot s = calm(0);
        s.system.cpu.total = cpu;
        EXPECT_EQ(engine.evaluate(s).headline, headline);
    }
}

// After the program that made memory short has ended, the finding lingers through its exit hold. The small
// app that is now the biggest must not be named for memory it never held; the one named while memory was
// short stays named as long as it still runs.
TEST(VerdictEngine, ALingeringMemoryFindingNeverBlamesWhoeverIsBiggestNow)
{
    auto row = [](std::string id, std::string name, std::int32_t pid, std::uint64_t memory) {
        AppGroup group = app(std::move(id), std::move(name), {proc(pid, name, 0)});
        group.memory = memory;
        group.safe = SafeVerdict{SafeToQuit::yes, "Yes"};
        return group;
    };
    const AppGroup allocator = row("exe:/usr/bin/python3", "Python", 40, 21 * GB);
    const AppGroup shell = row("exe:/usr/bin/bash", "Shell", 41, 2'000'000);
    // Memory may be the primary finding or one of the others. It is returned as a copy, so the
    // result stays usable whatever happens to the verdict it came from.
    auto memoryFindingOf = [](const Verdict& v) -> std::optional<Finding> {
        if (v.primary && v.primary->rule == RuleID::memoryPressure)
            return v.primary;
        for (const Finding& other : v.others)
            if (other.rule == RuleID::memoryPressure)
                return other;
        return std::nullopt;
    };
    struct Case {
        const char* what;
        bool allocatorStillRuns;
        std::optional<std::string> named;
    };
    for (const Case& c : {Case{"the allocator ended", false, std::nullopt},
                          Case{"the allocator still runs", true, allocator.id}}) {
        SCOPED_TRACE(c.what);
        VerdictEngine engine;
        Verdict last;
        for (double t = 0; t <= 300; t += 2) {
            Snapshot s = withPressure(t, MemoryPressure::warning);
            s.apps = {allocator, shell};
            last = engine.evaluate(s);
        }
        std::optional<Finding> raised = memoryFindingOf(last);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->groupID, allocator.id);

        // Pressure is normal again just 2 s after the last warning, so the finding is inside its
        // exit hold and its culprit has to be checked against the apps that run now.
        Snapshot after = calm(302);
        after.apps = {shell};
        // The allocator returns with the same id and pid but only 3 GB, so it must stay named
        // although its memory has shrunk.
        if (c.allocatorStillRuns)
            after.apps.push_back(row(allocator.id, allocator.name, 40, 3 * GB));
        std::optional<Finding> lingering = memoryFindingOf(engine.evaluate(after));
        ASSERT_TRUE(lingering) << "the exit hold keeps the finding";
        EXPECT_EQ(lingering->groupID, c.named);
        EXPECT_EQ(lingering->detail.find("Shell"), std::string::npos) << lingering->detail;
        // Without a named app there is nothing to quit, so the fix has to disappear together with
        // the name.
        EXPECT_EQ(lingering->action.has_value(), c.named.has_value());
    }
}

// The fix of a finding is a quit only when the user may signal the process it quits.
TEST(VerdictEngine, AFindingOffersQuitOnlyForAProcessTheUserMaySignal)
{
    struct Case {
        std::uint32_t user;
        std::uint32_t owner;
        bool quit;
    };
    // A user may not signal a process of root, may signal their own, and root may signal anyone's.
    for (const Case& c : {Case{1000, 0, false}, Case{1000, 1000, true}, Case{0, 1000, true}}) {
        SCOPED_TRACE(std::to_string(c.user) + " " + std::to_string(c.owner));
        VerdictEngine engine;
        Verdict last;
        QuitRights::setUserForTesting(c.user);
        for (double t = 0; t <= 200; t += 2) {
            Snapshot s = editorAt(t, 90, 11.25);
            // Each pass builds a new snapshot, so the owner has to be set again every time. The
            // editor is marked safe to quit in all three cases, which leaves the owner and the
            // user as the only difference.
            s.apps[0].processes[0].uid = c.owner;
            last = engine.evaluate(s);
        }
        // The override outlives this engine, so it is cleared before the assert: a failing assert
        // leaves the test at once and would pass the fake user on to later tests.
        QuitRights::setUserForTesting(std::nullopt);
        ASSERT_TRUE(last.primary);
        EXPECT_EQ(last.primary->groupID, editorID);
        // Only the fix depends on the rights. The finding itself is raised and names the editor in
        // all cases.
        EXPECT_EQ(last.primary->action.has_value(), c.quit);
    }
}
