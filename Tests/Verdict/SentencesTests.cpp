/*
 * Pins down the exact English wording, fixes, safety notes and scores that Sentences produces from
 * hand-built snapshots, app rows and sensor samples. The small local helpers fill in guide entries
 * and pass a start at uptime 0 to Sentences::cpuFinding, so a snapshot from calm(600) yields the
 * "10 minutes" seen in the expected texts. No test here runs the verdict engine; findings are
 * asked for directly. Many tests put one value on a threshold and another just short of it, so
 * moving a limit or changing a rounding rule breaks them. The daylight saving test changes the
 * process-wide TZ variable and has to put it back at its end.
 */
#include "Verdict/Scenario.hpp"

#include "QuorvelCore/Verdict/Sentences.hpp"
#include "QuorvelCore/Verdict/SnapshotRows.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Builds a guide entry with fixed effect and advice texts. Those two strings come back word for
// word in the expected notes and confirmations below, so changing them here means changing those
// expectations too.
GuideEntry entry(std::string id, std::string displayName, SafeToQuit safe, std::string category = "other")
{
    GuideEntry e;
    e.id = std::move(id);
    e.displayName = std::move(displayName);
    e.safeToQuit = safe;
    e.category = std::move(category);
    // Shows up after the safety sentence when quitting is allowed, as in "It's safe to quit. It
    // reopens when needed."
    e.quitEffect = "It reopens when needed.";
    // Becomes the whole safety note when the entry says not to quit.
    e.advice = "Leave it running.";
    return e;
}

// Files the entry under the process's own id, so only a finding about that process can pick it up.
// emplace does not replace an entry already stored under the key, so a test that wants a different
// entry for the same process must clear the guide first.
void match(Snapshot& s, const ProcessSample& p, GuideEntry e)
{
    s.guide.emplace(p.id(), GuideMatch{std::move(e), GuideMatch::Via::name, std::nullopt});
}

// A browser whose main process is pid 1 and whose renderer is pid 2.
struct Browser {
    // Uptime 600 with a finding that starts at 0 gives the ten minutes in the texts.
    Snapshot snapshot = calm(600);
    // The two shares, 0.25 and 20, add up to the 20.25 that the browser tests pass in as the
    // group's share.
    ProcessSample main = proc(1, "Chrome", 2, 0.25);
    ProcessSample renderer = proc(2, "Chrome Helper (Renderer)", 160, 20);
    AppGroup group;

    // The renderer goes first in the list, so app() would take pid 2 as the main process; the
    // assignment to mainPID corrects that to 1. The group is copied into the snapshot last, so it
    // carries the main pid and the safety. A later change to group would not reach that copy.
    Browser()
    {
        group = app("com.google.Chrome", "Google Chrome", {renderer, main});
        group.mainPID = 1;
        group.safe = {SafeToQuit::saveFirst, "Save first"};
        snapshot.apps = {group};
    }
};

// Shortens the calls below by fixing the start at uptime 0 and defaulting the state to needsLook.
// The duration in a text is therefore the snapshot's uptime, 600 seconds or 10 minutes in these
// tests.
Finding cpu(const AppGroup& group, double share, int count, const std::optional<ProcessSample>& subject,
            bool sustained, bool fired, const Snapshot& s, HealthState state = HealthState::needsLook)
{
    return Sentences::cpuFinding(group, share, count, subject, sustained, fired, 0, state, s);
}

} // namespace

// The limit is inclusive: a total of 60 gives the "slowing your Mac down" headline, 59.9 gives the
// milder one with the duration.
TEST(CPUSentences, HeadlineTurnsAtSixtyPercentOfTheMachine)
{
    Snapshot s = calm(600);
    AppGroup g = app("com.example.editor", "Editor", {proc(1, "Editor", 100, 12.5)});
    s.system.cpu.total = 60;
    EXPECT_EQ(cpu(g, 12.5, 1, std::nullopt, false, false, s).headline, "Editor is slowing your Mac down.");
    s.system.cpu.total = 59.9;
    EXPECT_EQ(cpu(g, 12.5, 1, std::nullopt, false, false, s).headline,
              "Editor has been working hard for 10 minutes.");
    // The total is still 59.9 here, so the fired flag alone is enough to bring the stronger
    // headline back.
    EXPECT_EQ(cpu(g, 12.5, 1, std::nullopt, false, true, s).headline, "Editor is slowing your Mac down.");
}

// Checks when the finding carries the single process that was passed in as its subject, rather
// than just the group.
TEST(CPUSentences, SubjectIsNamedAtSixTenthsOfTheShareOrWhenSustained)
{
    Snapshot s = calm(600);
    AppGroup g = app("com.example.editor", "Editor", {proc(1, "Editor", 10, 1)});
    struct Case {
        double share, subjectShare;
        bool sustained, named;
    };
    // For a group share of 40 the limit is 0.6 × 40 = 24: a subject at 24 is named and one at 23.9
    // is not, unless the load is sustained. With a group share of 0 the subject stays unnamed,
    // although 24 is above 0.6 × 0, so a zero share needs its own guard.
    for (const Case& c : {Case{40, 24, false, true}, Case{40, 23.9, false, false}, Case{40, 23.9, true, true},
                          Case{0, 24, false, false}}) {
        ProcessSample helper = proc(7, "worker", 190, c.subjectShare);
        Finding f = cpu(g, c.share, 3, helper, c.sustained, true, s);
        EXPECT_EQ(f.process.has_value(), c.named) << c.share << " " << c.subjectShare;
    }
}

// Walks through the forms of the CPU detail: the whole group as a share of the machine, or one
// process as a share of a core, worded by whether it is the main process, a helper or a process
// with a guide entry.
TEST(CPUSentences, DetailAndShortTable)
{
    Snapshot s = calm(600);
    ProcessSample mainProcess = proc(1, "Editor", 150, 18.75);
    ProcessSample helper = proc(2, "indexer", 150, 18.75);
    AppGroup g = app("com.example.editor", "Editor", {mainProcess, helper});
    g.mainPID = 1;

    // With no subject the text uses the group's share of the whole machine, and a count of 1
    // leaves out the "across" clause.
    Finding wholeOne = cpu(g, 30, 1, std::nullopt, false, true, s);
    EXPECT_EQ(wholeOne.detail, "Editor has used 30% of your whole Mac for 10 minutes.");
    EXPECT_EQ(wholeOne.shortText, "30% of your Mac");
    // 29.5 rounds up to 30%, and the count of 2 adds "across 2 processes".
    Finding wholeTwo = cpu(g, 29.5, 2, std::nullopt, false, true, s);
    EXPECT_EQ(wholeTwo.detail, "Editor has used 30% of your whole Mac for 10 minutes, across 2 processes.");

    // The subject is the group's main process, so the text uses the app's name and the process's
    // 150% of one core instead of the share of 30.
    Finding own = cpu(g, 30, 2, mainProcess, true, false, s);
    EXPECT_EQ(own.detail, "Editor has used 150% of a CPU core for 10 minutes.");
    EXPECT_EQ(own.shortText, "150% of a core");

    // A subject other than the main process is introduced by its own name as a part of the app.
    Finding part = cpu(g, 30, 2, helper, true, false, s);
    EXPECT_EQ(part.detail, "indexer, a part of Editor, has used 150% of a CPU core for 10 minutes.");
    EXPECT_EQ(part.shortText, "indexer · 150% of a core");

    // Once the helper has a guide entry, the entry's display name replaces both the raw process
    // name and the "a part of Editor" wording.
    match(s, helper, entry("editor-indexer", "Editor Indexer", SafeToQuit::restarts));
    Finding guided = cpu(g, 30, 2, helper, true, false, s);
    EXPECT_EQ(guided.detail, "Editor Indexer has kept one process at 150% of a CPU core for 10 minutes.");
    EXPECT_EQ(guided.shortText, "Editor Indexer · 150% of a core");
}

// A renderer matched to a browser entry is described as one tab, and the fix aims at that renderer
// rather than the whole browser.
TEST(CPUSentences, ABusyTabIsCalledATabAndQuitAlone)
{
    Browser b;
    GuideEntry renderer = entry("chrome-renderer", "Chrome tab", SafeToQuit::yes, "browser");
    // The entry has the browser category as well as this renderer pattern. Without any guide
    // entry, the same process is called by its raw name, as the next test shows.
    renderer.match.pathContains = {"Helper (Renderer)"};
    match(b.snapshot, b.renderer, renderer);
    Finding f = cpu(b.group, 20.25, 2, b.renderer, true, false, b.snapshot);
    EXPECT_EQ(f.detail, "One Chrome tab has kept a Chrome process at 160% of a CPU core for 10 minutes.");
    EXPECT_EQ(f.shortText, "One Chrome tab · 160% of a core");
    ASSERT_TRUE(f.action);
    EXPECT_EQ(f.action->title, "Quit the Busy Tab");
    // The target is the id of pid 2, not the browser's main process, so the rest of the browser
    // stays open.
    EXPECT_EQ(f.action->kind, FixAction::Kind(FixAction::QuitProcess{b.renderer.id()}));
    EXPECT_EQ(f.safetyNote, "It's safe to quit. It reopens when needed.");
    // The entry's own yes takes precedence over the save-first safety set on the browser's group.
    EXPECT_EQ(f.safety, SafeToQuit::yes);
}

// The same helper is tried with no guide entry, with a save-first entry and with a do-not-quit
// entry. The entry decides whether there is a button, while the warning about unsaved work names
// the app the helper belongs to.
TEST(CPUSentences, HelperProcessFixesByGuideEntry)
{
    Browser b;
    // With no entry, the finding falls back on the group's save-first safety and says openly that
    // there is no guide for the process.
    Finding unknown = cpu(b.group, 20.25, 2, b.renderer, true, false, b.snapshot);
    ASSERT_TRUE(unknown.action);
    EXPECT_EQ(unknown.action->title, "Quit Chrome Helper (Renderer)");
    EXPECT_EQ(unknown.action->confirmation,
              "This quits part of Google Chrome. Save your work in Google Chrome first.");
    EXPECT_EQ(unknown.safetyNote,
              "We don't have a guide for Chrome Helper (Renderer) yet. It is part of Google "
              "Chrome, so save your work there first.");
    EXPECT_EQ(unknown.safety, SafeToQuit::saveFirst);

    // The odd lower-case name tests the button's title casing: "gpu", "process" and "chrome" gain
    // capitals, while "the" and "of" stay small.
    match(b.snapshot, b.renderer, entry("gpu", "the gpu process of chrome", SafeToQuit::saveFirst));
    Finding saveFirst = cpu(b.group, 20.25, 2, b.renderer, true, false, b.snapshot);
    EXPECT_EQ(saveFirst.action->title, "Quit the Gpu Process of Chrome");
    EXPECT_EQ(saveFirst.action->confirmation,
              "Save your work in Google Chrome first. It reopens when needed.");
    EXPECT_EQ(saveFirst.safetyNote, "Save your work first. It reopens when needed.");

    // The guide must be emptied first, because match() would otherwise keep the save-first entry
    // already stored for this process.
    b.snapshot.guide.clear();
    match(b.snapshot, b.renderer, entry("gpu", "GPU", SafeToQuit::no));
    Finding keep = cpu(b.group, 20.25, 2, b.renderer, true, false, b.snapshot);
    // An entry that says no removes the action altogether, and the entry's advice takes the place
    // of the safety note.
    EXPECT_FALSE(keep.action);
    EXPECT_EQ(keep.safetyNote, "Leave it running.");
    EXPECT_EQ(keep.safety, SafeToQuit::no);
}

// When the subject is the main process, or there is none, the fix follows the row's safety and
// kind. The test reuses one group and changes it step by step, so the order of the blocks matters.
TEST(CPUSentences, GroupFixesByTheRowsSafety)
{
    Snapshot s = calm(600);
    ProcessSample main = proc(5, "Editor", 150, 18.75);
    AppGroup g = app("com.example.editor", "Editor", {main});

    g.safe = {SafeToQuit::saveFirst, "Save first"};
    Finding saveFirst = cpu(g, 18.75, 1, main, true, false, s);
    ASSERT_TRUE(saveFirst.action);
    // A row with a main process gets a quit of the whole app, carrying both the group id and pid
    // 5.
    EXPECT_EQ(saveFirst.action->kind, FixAction::Kind(FixAction::QuitApp{"com.example.editor", 5}));
    EXPECT_EQ(saveFirst.action->title, "Quit Editor");
    EXPECT_EQ(saveFirst.action->confirmation, "Save your work in Editor first.");
    EXPECT_EQ(saveFirst.safetyNote, "Save your work first. Quitting closes Editor, and unsaved work could be lost.");

    // With a yes and a matching guide entry, the note takes over the entry's effect text and the
    // confirmation disappears, since there is no work to warn about.
    g.safe = {SafeToQuit::yes, "Yes"};
    match(s, main, entry("editor", "Editor", SafeToQuit::yes));
    Finding yes = cpu(g, 18.75, 1, main, true, false, s);
    EXPECT_EQ(yes.safetyNote, "It's safe to quit. It reopens when needed.");
    EXPECT_FALSE(yes.action->confirmation);

    // With neither a main pid nor a subject there is nothing to aim a quit at, so the action and
    // the note both drop out. The row's yes is still reported as the safety.
    g.mainPID.reset();
    g.kind = AppGroup::Kind::subsystem;
    Finding noTarget = cpu(g, 18.75, 1, std::nullopt, false, true, s);
    EXPECT_FALSE(noTarget.action);
    EXPECT_FALSE(noTarget.safetyNote);
    EXPECT_EQ(noTarget.safety, SafeToQuit::yes);

    // app() sets no main pid for the unknown kind, and no safety is given, so the finding's safety
    // stays empty. The quit is still offered, but with a cautious confirmation.
    AppGroup stray = app("exe:/tmp/miner", "miner", {proc(9, "miner", 300, 37.5)}, AppGroup::Kind::unknown);
    Finding strayFix = cpu(stray, 37.5, 1, stray.processes[0], true, true, s);
    EXPECT_EQ(strayFix.action->title, "Quit miner");
    EXPECT_EQ(strayFix.action->confirmation,
              "Quorvel doesn't have a guide for miner yet. Quit it only if you know what it is.");
    EXPECT_EQ(strayFix.safetyNote, "Quorvel isn't sure what it is. Quit it only if you know.");
    EXPECT_FALSE(strayFix.safety);

    // A macOS row gets no quit button even with a sustained subject, only the advice to leave it
    // running.
    AppGroup system = app("macos", "macOS", {proc(3, "kernel", 300, 37.5)}, AppGroup::Kind::macOS);
    Finding leave = cpu(system, 37.5, 1, system.processes[0], true, true, s);
    EXPECT_FALSE(leave.action);
    EXPECT_EQ(leave.safetyNote, "This is part of macOS. Leave it running.");
}

// Fan speed counts as a position between the fan's lowest and highest speed, not as a plain rpm
// figure, before the detail mentions it.
TEST(CPUSentences, FansAreMentionedFromFortyPercentOfTheirRange)
{
    Snapshot s = calm(600);
    AppGroup g = app("com.example.editor", "Editor", {proc(1, "Editor", 100, 12.5)});
    AppGroup other = app("com.example.other", "Other", {});
    struct Case {
        FanSample fan;
        bool first;
        std::string tail;
    };
    // For a range of 1000 to 5000, 2600 rpm is (2600 − 1000) / 4000 = 40% and is mentioned, while
    // 2560 is 39% and is not. The last fan has equal limits, a range of zero width, and must give
    // no fan sentence.
    for (const Case& c :
         {Case{{2600, 1000, 5000}, true, " That's also why your fans are running at 2,600 rpm."},
          Case{{2600, 1000, 5000}, false, " Your fans are running at 2,600 rpm."},
          Case{{2560, 1000, 5000}, true, ""}, Case{{3000, 3000, 3000}, true, ""}}) {
        s.system.heat.fans = {c.fan};
        // Only the order changes: the other app has no processes and so no load in either case.
        // Blaming the fans on the app depends on its being first in the snapshot's list.
        s.apps = c.first ? std::vector{g, other} : std::vector{other, g};
        std::string detail = cpu(g, 12.5, 1, std::nullopt, false, true, s).detail;
        // The share of 12.5 is rounded half up to 13% in each case.
        EXPECT_EQ(detail, "Editor has used 13% of your whole Mac for 10 minutes." + c.tail) << c.fan.rpm;
    }
}

// A share of 0.5 is lifted to 1 before actNow multiplies it by 10, giving 10 rather than 5. At
// needsLook the factor is 1, so a share of 30 scores 30. The group has no processes, which must
// not matter.
TEST(CPUSentences, ScoreNeverBelowOneTimesTheStateFactor)
{
    Snapshot s = calm(600);
    AppGroup g = app("com.example.editor", "Editor", {});
    EXPECT_EQ(cpu(g, 0.5, 0, std::nullopt, false, true, s, HealthState::actNow).score, 10);
    EXPECT_EQ(cpu(g, 30, 0, std::nullopt, false, true, s).score, 30);
}

// The start at 100 and the current uptime of 400 are 300 seconds apart, hence "5 minutes"
// throughout.
TEST(MemorySentences, BiggestAppAndItsFix)
{
    Finding alone = Sentences::memoryFinding(HealthState::actNow, 100, 400, std::nullopt, MemorySample{});
    EXPECT_EQ(alone.headline, "Your Mac has run out of memory.");
    EXPECT_EQ(alone.detail,
              "Memory pressure has been red for 5 minutes, so apps are pausing while macOS makes room.");
    EXPECT_EQ(alone.shortText, "Memory pressure is red");
    EXPECT_EQ(alone.score, 500);
    // Without a biggest app there is nobody to name and nothing to quit, so all of these fields
    // must stay empty.
    EXPECT_FALSE(alone.groupID || alone.action || alone.safetyNote || alone.safety);

    AppGroup big = app("com.example.photos", "Photo Editor", {proc(4, "Photo Editor", 1)});
    // Memory is shown in binary units, so 6 × 1024³ bytes read as exactly 6.0 GB. The disk texts
    // use decimal units instead.
    big.memory = 6ull * 1024 * 1024 * 1024;
    big.safe = {SafeToQuit::saveFirst, "Save first"};
    Finding yellow = Sentences::memoryFinding(HealthState::needsLook, 100, 400, big, MemorySample{});
    EXPECT_EQ(yellow.detail,
              "Memory pressure has been yellow for 5 minutes. Photo Editor is using the most, 6.0 GB.");
    EXPECT_EQ(yellow.action->confirmation, "Save your work in Photo Editor first.");
    EXPECT_EQ(yellow.safetyNote, "Save your work in Photo Editor first, or it could be lost.");
    // A tenth of the red score of 500, so red memory pressure outranks yellow.
    EXPECT_EQ(yellow.score, 50);

    // An app that restarts by itself is still named as the biggest one, but quitting it would not
    // help for long, so no action is offered.
    big.safe = {SafeToQuit::restarts, "No, it restarts"};
    Finding restarts = Sentences::memoryFinding(HealthState::needsLook, 100, 400, big, MemorySample{});
    EXPECT_EQ(restarts.groupID, "com.example.photos");
    EXPECT_FALSE(restarts.action);
    EXPECT_EQ(restarts.safety, SafeToQuit::restarts);
}

// Covers both halves of the path: topByMemory picks the row, then memoryFinding picks the process
// within that row to quit.
TEST(MemorySentences, TheBiggestRowAPersonCanQuitIsNamedEvenAStrayProgram)
{
    // A small app beside a stray program holding 21 GB and the system's own row holding more still.
    Snapshot s = calm(600);
    AppGroup monitor = app("htop", "htop", {proc(3, "htop", 1)});
    monitor.memory = 2ull * 1024 * 1024;
    ProcessSample holder = proc(7, "allocate", 0);
    holder.footprint = 21ull * 1024 * 1024 * 1024;
    // The helper holds just 1024 bytes but comes first in the row, so a fix that took the first
    // process instead of the largest footprint would fail the check below.
    ProcessSample helper = proc(8, "allocate", 0);
    helper.footprint = 1024;
    AppGroup stray = app("exe:/home/user/bin/allocate", "allocate", {helper, holder}, AppGroup::Kind::unknown);
    stray.memory = 21ull * 1024 * 1024 * 1024 + 1024;
    stray.safe = {std::nullopt, "Not sure"};
    AppGroup system = app("macos", "macOS", {proc(1, "systemd", 0)}, AppGroup::Kind::macOS);
    system.memory = 30ull * 1024 * 1024 * 1024;
    // The macOS row is both first and largest at 30 GB. It must be passed over for the stray
    // program's 21 GB, which in turn beats the 2 MB of the ordinary app.
    s.apps = {system, monitor, stray};
    const AppGroup* biggest = topByMemory(s);
    ASSERT_TRUE(biggest);
    EXPECT_EQ(biggest->id, "exe:/home/user/bin/allocate");

    Finding finding = Sentences::memoryFinding(HealthState::needsLook, 100, 400, *biggest, MemorySample{});
    EXPECT_EQ(finding.detail, "Memory pressure has been yellow for 5 minutes. allocate is using the most, 21.0 GB.");
    ASSERT_TRUE(finding.action);
    // No main process: the fix quits the process that holds the memory, with the caution of an unknown one.
    EXPECT_EQ(finding.action->kind, FixAction::Kind(FixAction::QuitProcess{holder.id()}));
    EXPECT_EQ(finding.action->confirmation,
              "Quorvel doesn't have a guide for allocate yet. Quit it only if you know what it is.");
    EXPECT_EQ(finding.safetyNote, "Quorvel isn't sure what it is. Quit it only if you know.");
}

// Separates a hot machine from one whose fans are merely loud, which changes the headline, the
// short text and the fansOnly flag.
TEST(HeatSentences, HotMeansNinetyDegreesOrASeriousState)
{
    HeatSample heat;
    heat.cpuCelsius = 90;
    heat.fans = {{3000, 1000, 5000}};
    Finding hot = Sentences::heatFinding(HealthState::needsLook, 0, heat, std::nullopt, std::nullopt);
    EXPECT_EQ(hot.headline, "Your Mac is running hot.");
    EXPECT_EQ(hot.detail, "The chip is at 90°. The fans are at 3,000 rpm.");
    EXPECT_EQ(hot.shortText, "90° and fans up");
    EXPECT_FALSE(hot.fansOnly);

    // 89.6 is also printed as 90°, yet the limit is checked before rounding, so this one counts as
    // safe and the finding is about the fans only.
    heat.cpuCelsius = 89.6;
    heat.thermal = ThermalLevel::fair;
    Finding warm = Sentences::heatFinding(HealthState::needsLook, 0, heat, std::nullopt, std::nullopt);
    EXPECT_EQ(warm.headline, "Your fans are working hard.");
    EXPECT_EQ(warm.detail, "The chip is at 90°, which is safe. The fans are at 3,000 rpm.");
    EXPECT_EQ(warm.shortText, "Fans at 3,000 rpm");
    EXPECT_TRUE(warm.fansOnly);

    // With no temperature and no fans, the critical level alone makes the machine hot. The detail
    // then has nothing to report and stays empty, while the headline and safety note still appear.
    HeatSample critical;
    critical.thermal = ThermalLevel::critical;
    Finding act = Sentences::heatFinding(HealthState::actNow, 0, critical, std::nullopt, std::nullopt);
    EXPECT_EQ(act.headline, "Your Mac is too hot and is slowing itself down.");
    EXPECT_EQ(act.shortText, "Running hot");
    EXPECT_EQ(act.detail, "");
    EXPECT_EQ(act.score, 200);
    EXPECT_EQ(act.safetyNote,
              "Macs slow themselves down near 100° to stay safe. Give it air and it cools off.");
}

TEST(HeatSentences, NormalWorkExplainsTheHeatFromHalfACore)
{
    HeatSample heat;
    AppGroup top = app("com.example.game", "Game", {});
    for (auto [cpu, tail] :
         {std::pair{49.9, "Game is using the most right now."},
          std::pair{50.0, "Spotlight is indexing new files, which is normal and stops on its own."}}) {
        NormalBusyItem normal("spotlight", "Spotlight is indexing new files", "", std::nullopt,
                              "macos.Spotlight", std::nullopt, {}, 0, cpu, "");
        Finding f = Sentences::heatFinding(HealthState::needsLook, 0, heat, top, normal);
        EXPECT_EQ(f.detail, tail);
        EXPECT_EQ(f.groupID, "com.example.game");
    }
}

// The 450 is ten times 45 because the state is actNow. The inputs behind it are 85° and a fan at
// (2200 − 1000) / 4000 = 30% of its range. The comparison allows for tiny floating-point
// differences.
TEST(HeatSentences, ScoreFromTemperatureAndFanPosition)
{
    HeatSample heat;
    heat.cpuCelsius = 85;
    heat.fans = {{2200, 1000, 5000}};
    EXPECT_DOUBLE_EQ(Sentences::heatFinding(HealthState::actNow, 0, heat, std::nullopt, std::nullopt).score,
                     450);
    // At 40° with the fan at its lowest speed, the score is still 20 rather than 0.
    HeatSample cool;
    cool.cpuCelsius = 40;
    cool.fans = {{1000, 1000, 5000}};
    EXPECT_EQ(Sentences::heatFinding(HealthState::needsLook, 0, cool, std::nullopt, std::nullopt).score, 20);
}

// The drain of 14.5 and the charge of 41.5 are shown as 15% and 42%, but the score keeps 14.5, so
// two close drains can still be ranked.
TEST(BatterySentences, RoundedForPeopleButScoredExactly)
{
    BatterySample battery;
    battery.percent = 41.5;
    AppGroup top = app("org.example.player", "Player", {});
    // Exactly 0.5 watts is not enough to be named in the text, while 0.6 below is. The group id is
    // set even when the name is left out.
    top.watts = 0.5;
    Finding f = Sentences::batteryFinding(HealthState::needsLook, 0, 14.5, battery, top);
    EXPECT_EQ(f.detail, "It's dropping about 15% an hour, with 42% left.");
    EXPECT_EQ(f.shortText, "About 15% an hour");
    EXPECT_EQ(f.score, 14.5);
    EXPECT_EQ(f.groupID, "org.example.player");
    top.watts = 0.6;
    EXPECT_EQ(Sentences::batteryFinding(HealthState::actNow, 0, 14.5, battery, top).detail,
              "It's dropping about 15% an hour, with 42% left. Player is using the most energy.");
}

// Sizes are counted in powers of ten, so 12,000,000,000 bytes read as 12 GB; binary units would
// give about 11.
TEST(DiskSentences, SizesInDecimalUnitsAndAStorageFix)
{
    Finding f =
        Sentences::diskFinding(HealthState::needsLook, DiskSample{200'000'000'000, 12'000'000'000}, 7);
    EXPECT_EQ(f.headline, "Your disk is getting full.");
    EXPECT_EQ(f.detail,
              "12 GB is free of 200 GB. macOS needs room to work, so apps may slow down or stop saving.");
    EXPECT_EQ(f.shortText, "12 GB free");
    EXPECT_EQ(f.action->title, "Open Storage");
    EXPECT_EQ(f.action->kind, FixAction::Kind(FixAction::ShowStorage{}));
    EXPECT_EQ(f.since, 7);
    // The state alone chooses this headline: the sample is a default one, with no sizes filled in.
    EXPECT_EQ(Sentences::diskFinding(HealthState::actNow, DiskSample{}, 0).headline,
              "Your disk is almost full.");
}

// Each case starts from a calm snapshot and changes only what it names, then compares the whole
// detail, including how the remaining clauses are joined by commas and "and".
TEST(AllGoodSentences, DetailTable)
{
    FixedOffsetCalendar utc;
    // Subtracting the remainder of a day gives midnight UTC, to which the hour is added. The base
    // moment falls at 08:00 UTC, so at(20) moves the snapshot to 20:00 the same day.
    auto at = [](double hour) { return 1'800'000'000.0 - std::fmod(1'800'000'000.0, 86400) + hour * 3600; };
    NormalBusyItem indexing("spotlight", "Spotlight is indexing new files", "", std::nullopt,
                            "macos.Spotlight", std::nullopt, {}, 0, 40, "");
    struct Case {
        const char* name;
        std::function<void(Snapshot&)> set;
        std::string detail;
    };
    // At 10% the quiet greeting appears, at 30% it is gone, and from 60% the text gives the load.
    // Of that 60%, apps holding 40.1 read as "spread across several apps", while 40 reads as many
    // short tasks. When a source could not be read, its clause is dropped instead of guessed, down
    // to an empty text when nothing was read.
    std::vector<Case> cases{
        {"quiet evening",
         [&](Snapshot& s) {
             s.system.cpu.total = 10;
             s.system.heat.cpuCelsius = 45;
             s.at = at(20);
         },
         "It's a quiet evening. Your Mac is cool, has plenty of memory, and nothing is working hard."},
        {"warning pressure at 30 %",
         [](Snapshot& s) {
             s.system.cpu.total = 30;
             s.system.memory.pressure = MemoryPressure::warning;
         },
         "Your Mac isn't running hot, and nothing has been busy long enough to need you."},
        {"no heat or memory clause leaves the last clause as its own sentence",
         [&](Snapshot& s) {
             s.system.cpu.total = 10;
             s.system.heat.thermal = ThermalLevel::serious;
             s.system.memory.pressure = MemoryPressure::critical;
             s.at = at(9);
         },
         "It's a quiet morning. Nothing is working hard."},
        {"no heat or memory clause at 30 %",
         [](Snapshot& s) {
             s.system.cpu.total = 30;
             s.system.heat.thermal = ThermalLevel::critical;
             s.system.memory.pressure = MemoryPressure::warning;
         },
         "Nothing has been busy long enough to need you."},
        {"normal work, serious and warning",
         [&](Snapshot& s) {
             s.system.cpu.total = 30;
             s.system.heat.thermal = ThermalLevel::serious;
             s.system.memory.pressure = MemoryPressure::warning;
             s.normalBusy = {indexing};
         },
         "Your Mac is doing background work that finishes on its own."},
        {"normal work and two clauses",
         [&](Snapshot& s) {
             s.system.heat.cpuCelsius = 65;
             s.normalBusy = {indexing};
         },
         "Your Mac is doing background work that finishes on its own, is warm, which is normal, and has "
         "plenty of "
         "memory."},
        {"normal work and one clause",
         [&](Snapshot& s) {
             s.system.memory.pressure = MemoryPressure::critical;
             s.normalBusy = {indexing};
         },
         "Your Mac is doing background work that finishes on its own and isn't running hot."},
        {"busy, spread",
         [](Snapshot& s) {
             s.system.cpu.total = 60;
             s.apps = {app("a", "A", {proc(1, "a", 0, 40.1)})};
         },
         "It's working at 60%, spread across several apps. None of them has been at it long enough to call "
         "out."},
        {"busy, short tasks",
         [](Snapshot& s) {
             s.system.cpu.total = 60;
             s.apps = {app("a", "A", {proc(1, "a", 0, 40)})};
         },
         "It's working at 60%, mostly on many short tasks that start and finish in seconds, so no single app "
         "is "
         "behind it."},
        {"busy, background",
         [&](Snapshot& s) {
             s.system.cpu.total = 80;
             s.apps = {app("a", "A", {proc(1, "a", 0, 70)})};
             s.normalBusy = {indexing};
         },
         "It's working at 80%, mostly on background work that finishes on its own."},
        // Unread sources make no claims.
        {"listing failed",
         [&](Snapshot& s) {
             s.system.cpu.total = 10;
             s.completeness = Completeness::listingFailed;
             s.at = at(9);
         },
         "It's a quiet morning. Your Mac isn't running hot, and has plenty of memory."},
        {"listing failed at high load",
         [](Snapshot& s) {
             s.system.cpu.total = 70;
             s.completeness = Completeness::listingFailed;
         },
         "Your Mac isn't running hot, and has plenty of memory."},
        {"cpu and memory unread",
         [](Snapshot& s) {
             s.system.cpu = CPUSample{};
             s.system.cpuReadFailed = true;
             s.system.memoryReadFailed = true;
         },
         "Your Mac isn't running hot."},
        {"heat unread",
         [](Snapshot& s) {
             s.system.cpu.total = 30;
             s.system.heatReadFailed = true;
         },
         "Your Mac has plenty of memory, and nothing has been busy long enough to need you."},
        {"nothing read",
         [](Snapshot& s) {
             s.system.cpuReadFailed = true;
             s.system.memoryReadFailed = true;
             s.system.heatReadFailed = true;
         },
         ""},
    };
    for (const Case& c : cases) {
        // A fresh snapshot for each case keeps one case's changes from leaking into the next.
        Snapshot s = calm(0);
        c.set(s);
        EXPECT_EQ(Sentences::allGoodDetail(s, utc), c.detail) << c.name;
    }
}

// The parts of the day start at 5, 12, 17 and 22 local time, and night runs across midnight until
// 5.
TEST(AllGoodSentences, PartOfDayByLocalHour)
{
    FixedOffsetCalendar utc;
    FixedOffsetCalendar plusTwo(2 * 3600);
    double midnightUTC = 1'800'000'000.0 - std::fmod(1'800'000'000.0, 86400);
    struct Case {
        int hour;
        const char* text;
    };
    // Each boundary hour is paired with the hour before it. The extra 1799 seconds place every
    // check at 29:59 past the hour, so the minutes must not affect the answer.
    for (const Case& c : {Case{4, "night"}, Case{5, "morning"}, Case{11, "morning"}, Case{12, "afternoon"},
                          Case{16, "afternoon"}, Case{17, "evening"}, Case{21, "evening"}, Case{22, "night"},
                          Case{0, "night"}})
        EXPECT_EQ(Sentences::partOfDay(midnightUTC + c.hour * 3600 + 1799, utc), c.text) << c.hour;
    // In UTC this moment is 3 o'clock and would be night; the two-hour offset makes it morning.
    EXPECT_EQ(Sentences::partOfDay(midnightUTC + 3 * 3600, plusTwo), "morning"); // 05:00 local
    EXPECT_EQ(Sentences::allGoodHeadline(), "Your Mac is fine. Nothing needs you.");
    EXPECT_EQ(Sentences::busyButFineHeadline(), "Your Mac is busy, but nothing needs you.");
}

// On the days the clocks change, the part of the day follows the local clock, not the hours since midnight.
TEST(AllGoodSentences, PartOfDayOnDaylightSavingDaysInNewYork)
{
    const char* previous = std::getenv("TZ");
    // The text is copied because the pointer from getenv may stop being valid once setenv runs.
    // Afterwards the pointer serves only to tell whether TZ was set at all.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "America/New_York", 1);
    // Makes the C library pick up the new TZ value before any local time is worked out.
    tzset();
    const LocalCalendar& newYork = LocalCalendar::shared();
    struct Case {
        const char* local;
        // The same moment in UTC: y, m, d, h, min.
        int year, month, day, hour, minute;
        const char* text;
    };
    // Counting hours since midnight fails in both directions. On March 8, 05:30 EDT is only 4.5
    // hours after midnight, yet it is morning. On November 1, 04:30 EST is 5.5 hours after
    // midnight, yet it is still night.
    const Case cases[] = {
        // 2026-03-08: 02:00 EST becomes 03:00 EDT.
        {"03-08 01:30 EST", 2026, 3, 8, 6, 30, "night"},
        {"03-08 04:30 EDT", 2026, 3, 8, 8, 30, "night"},
        {"03-08 05:30 EDT", 2026, 3, 8, 9, 30, "morning"},
        {"03-08 11:59 EDT", 2026, 3, 8, 15, 59, "morning"},
        {"03-08 12:30 EDT", 2026, 3, 8, 16, 30, "afternoon"},
        {"03-08 17:00 EDT", 2026, 3, 8, 21, 0, "evening"},
        {"03-08 22:00 EDT", 2026, 3, 9, 2, 0, "night"},
        // 2026-11-01: 02:00 EDT becomes 01:00 EST; 01:30 happens twice.
        {"11-01 01:30 EDT", 2026, 11, 1, 5, 30, "night"},
        {"11-01 01:30 EST", 2026, 11, 1, 6, 30, "night"},
        {"11-01 04:30 EST", 2026, 11, 1, 9, 30, "night"},
        {"11-01 05:00 EST", 2026, 11, 1, 10, 0, "morning"},
        {"11-01 11:30 EST", 2026, 11, 1, 16, 30, "morning"},
        {"11-01 12:00 EST", 2026, 11, 1, 17, 0, "afternoon"},
        {"11-01 16:30 EST", 2026, 11, 1, 21, 30, "afternoon"},
        {"11-01 21:30 EST", 2026, 11, 2, 2, 30, "evening"},
        {"11-01 22:00 EST", 2026, 11, 2, 3, 0, "night"},
    };
    for (const Case& c : cases) {
        // tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
        tm utc{};
        utc.tm_year = c.year - 1900;
        utc.tm_mon = c.month - 1;
        utc.tm_mday = c.day;
        utc.tm_hour = c.hour;
        utc.tm_min = c.minute;
        // timegm reads the fields as UTC whatever TZ says, where mktime would take them as New
        // York time. EXPECT lets the test carry on after a failure, so the restore below is still
        // reached.
        EXPECT_EQ(Sentences::partOfDay(double(timegm(&utc)), newYork), c.text) << c.local;
    }
    // A variable that was unset must be removed again, not set to an empty string, which is a
    // different setting for the C library.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TitleSentences, StartedAndEndedByRule)
{
    struct Case {
        RuleID rule;
        std::optional<std::string> name;
        bool fansOnly;
        const char* started;
        const char* ended;
    };
    for (const Case& c : {
             Case{RuleID::cpuCulprit, "Editor", false, "Editor started using a lot of CPU",
                  "Editor calmed down"},
             Case{RuleID::cpuCulprit, std::nullopt, false, "An app started using a lot of CPU",
                  "The app calmed down"},
             Case{RuleID::memoryPressure, "Editor", false, "Memory started running low",
                  "Memory is back to normal"},
             Case{RuleID::heat, std::nullopt, true, "The fans sped up", "The fans settled"},
             Case{RuleID::heat, std::nullopt, false, "Your Mac started running hot", "Your Mac cooled down"},
             Case{RuleID::batteryDrain, std::nullopt, false, "The battery started draining fast",
                  "The battery drain slowed"},
             Case{RuleID::diskSpace, std::nullopt, false, "The disk got close to full",
                  "The disk has room again"},
         }) {
        Finding f;
        f.rule = c.rule;
        f.groupName = c.name;
        f.fansOnly = c.fansOnly;
        EXPECT_EQ(Sentences::startedTitle(f), c.started);
        EXPECT_EQ(Sentences::endedTitle(f), c.ended);
    }
}

TEST(TitleSentences, NormalEndedIncidentAndSettling)
{
    // The fixed title "title" appears in none of the expected texts, which shows that the ended
    // title comes from the id and the subject.
    auto item = [](std::string id, std::string subject) {
        return NormalBusyItem(std::move(id), "title", "", std::nullopt, "g", std::nullopt, {}, 0, 0,
                              std::move(subject));
    };
    // "photos" and "updates" have wording of their own and need no subject. Ids starting with
    // "build:" or "guide:" put the subject in front, and the part after the colon is not shown.
    EXPECT_EQ(Sentences::normalEndedTitle(item("photos", "")), "Photos finished scanning");
    EXPECT_EQ(Sentences::normalEndedTitle(item("updates", "")), "macOS finished its update work");
    EXPECT_EQ(Sentences::normalEndedTitle(item("build:com.example.ide", "IDE")), "IDE finished building");
    EXPECT_EQ(Sentences::normalEndedTitle(item("guide:tracker", "File indexer")),
              "File indexer finished its work");

    // An incident is given its rule as text and has no fansOnly flag, so the title it started with
    // decides between the fans and the hot wording.
    EXPECT_EQ(Sentences::incidentTitle("heat", "The fans sped up", std::nullopt, 600),
              "The fans ran fast for 10 minutes");
    EXPECT_EQ(Sentences::incidentTitle("heat", "Your Mac started running hot", std::nullopt, 600),
              "Your Mac ran hot for 10 minutes");
    EXPECT_EQ(Sentences::incidentTitle("cpuCulprit", "x", std::nullopt, 3600),
              "An app used a lot of CPU for about an hour");
    EXPECT_EQ(Sentences::incidentTitle("cpuCulprit", "x", "Editor", 30),
              "Editor used a lot of CPU for less than a minute");
    EXPECT_EQ(Sentences::incidentTitle("diskSpace", "x", std::nullopt, 7200),
              "The disk was close to full for about 2 hours");
    // A rule name that is not recognised gives back the starting title unchanged, without the app
    // or the duration.
    EXPECT_EQ(Sentences::incidentTitle("fans", "Something odd", "Editor", 60), "Something odd");

    Finding memory;
    memory.rule = RuleID::memoryPressure;
    memory.groupName = "Editor";
    // Memory keeps to the general headline even though a group name is set.
    EXPECT_EQ(Sentences::settlingHeadline(memory, false), "Things are settling down.");
    Finding cpu;
    cpu.rule = RuleID::cpuCulprit;
    cpu.groupName = "Editor";
    // The flag says whether the app was closed: true gives "is closed", false gives "has calmed
    // down".
    EXPECT_EQ(Sentences::settlingHeadline(cpu, true), "Editor is closed. Your Mac is settling down.");
    EXPECT_EQ(Sentences::settlingHeadline(cpu, false), "Editor has calmed down.");
    EXPECT_EQ(Sentences::settlingDetail(),
              "Quorvel keeps watching for a couple of minutes before it calls it all good.");
}

TEST(SentenceNumbers, PercentTextRoundsHalfAwayAndSurvivesOddInput)
{
    EXPECT_EQ(Sentences::percentText(42.5), "43%");
    EXPECT_EQ(Sentences::percentText(-0.5), "-1%");
    EXPECT_EQ(Sentences::percentText(std::nan("")), "0%");
    EXPECT_EQ(Sentences::percentText(1e300), "9223372036854775807%");
}
