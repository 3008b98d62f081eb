/*
 * Drives the model's quit, pause, sample, copy and reveal actions, and checks the dialogs, toasts
 * and recorded events they leave. Most quit tests use real child processes and the real signaller,
 * so a wrong decision shows up as a process that ended or survived. Dialogs and delayed checks
 * don't run by themselves: the harness collects them, and the test answers a dialog or calls the
 * scheduled check by hand. Tests that need rows or guide entries known to the model deliver an
 * update first, then act.
 */
#include "Children.hpp"
#include "ModelHarness.hpp"

#include "QuorvelApp/Model/DesktopWorkspace.hpp"
#include "Platform/DesktopWindows/WindowCloser.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::Child;
using testing::ModelHarness;
using testing::updateAt;

// A model on the real signaller, showing `rows` as the newest update while its window is open.
struct ActionHarness {
    // The signaller and window closer are put into the services before the model is built from
    // them; everything else stays as the harness supplies it. The window is made visible because a
    // hidden model doesn't publish the updates it receives.
    ActionHarness()
    {
        AppServices services = harness.services();
        services.signaller = &signaller;
        services.windows = &windows;
        model = &harness.build(std::move(services));
        model->setWindowVisible(true);
    }
    void show(std::vector<AppGroup> rows)
    {
        // The clock moves on first, so each shown update carries a later time than the one before.
        harness.clock.advance(2);
        harness.deliver(updateAt(harness.clock, std::move(rows)));
    }
    ModelHarness harness;
    ExactProcessSignaller signaller;
    FakeWindowCloser windows;
    AppModel* model = nullptr;
};

// Walks through every answer the guide can give about quitting, including none at all. A "yes"
// quits at once unless the caller brings its own confirmation text, which then becomes the text of
// the dialog. "Save first" and unknown ask even when the caller says the decision was already
// made.
TEST(AppModelActions, QuitAppBySafeKind)
{
    struct Case {
        const char* name;
        std::optional<SafeToQuit> safe;
        std::optional<std::string> confirmation;
        bool alreadyDecided;
        std::optional<std::string> dialogTitle; // none: quits without asking
        // Whether the process has ended once any question was answered with yes. The "restarts"
        // and "no" rows show a dialog that only explains, so it is left unanswered and the child
        // must live on.
        bool quits;
    };
    const std::vector<Case> cases = {
        {"yes from a screen", SafeToQuit::yes, std::nullopt, false, std::nullopt, true},
        {"yes asked for by a request", SafeToQuit::yes, "Asked by someone.", false, "Quit Editor?", true},
        {"save first", SafeToQuit::saveFirst, std::nullopt, true, "Quit Editor?", true},
        {"unknown always asks", std::nullopt, std::nullopt, true, "Quit Editor?", true},
        {"restarts", SafeToQuit::restarts, std::nullopt, false, "Editor restarts by itself", false},
        {"no", SafeToQuit::no, std::nullopt, false, "Leave Editor running", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own harness and child, since a quit ends the process and leaves a
        // dialog and an event behind.
        ActionHarness h;
        Child child = Child::sleeper();
        AppGroup row = child.app("Editor", c.safe);
        h.show({row});
        h.model->quit(row, c.confirmation, c.alreadyDecided);
        if (c.dialogTitle) {
            ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
            EXPECT_EQ(h.harness.dialogs.shown[0].title, *c.dialogTitle);
            if (c.confirmation) {
                EXPECT_EQ(h.harness.dialogs.shown[0].text, *c.confirmation);
            }
            if (c.quits)
                h.harness.dialogs.answer(true);
        } else {
            EXPECT_TRUE(h.harness.dialogs.shown.empty());
        }
        EXPECT_EQ(child.ended(), c.quits);
        if (c.quits) {
            EXPECT_EQ(h.model->events().back().title, "You quit Editor");
        }
    }
}

TEST(AppModelActions, QuitAsksWindowsToCloseAndSignalsOnlyWhatHasNone)
{
    ActionHarness h;
    Child windowed = Child::sleeper();
    Child helper = Child::sleeper();
    Child windowless = Child::sleeper();
    // Only this pid counts as having a window. The helper belongs to the same app but has none,
    // which matters when it is quit on its own below.
    h.windows.windowed = {windowed.pid()};
    AppGroup editor = windowed.app("Editor", SafeToQuit::yes);
    editor.processes.push_back(helper.sample("editor-helper"));
    AppGroup tool = windowless.app("Tool", SafeToQuit::yes);
    h.show({editor, tool});

    // An app with a window is asked through it, every process of the app at once; nothing is signalled.
    h.model->quit(editor, std::nullopt, false);
    ASSERT_EQ(h.windows.asked.size(), 1u);
    EXPECT_EQ(h.windows.asked[0], (std::set<std::int32_t>{windowed.pid(), helper.pid()}));
    // 'S' is a sleeping process. The fake closer only records the request, so both processes would
    // still be asleep unless something had signalled them.
    EXPECT_EQ(windowed.state(), 'S');
    EXPECT_EQ(helper.state(), 'S');
    EXPECT_EQ(h.model->events().back().title, "You quit Editor");
    ASSERT_EQ(h.harness.scheduled.size(), 1u); // the still-open check follows

    // Without a window, SIGTERM; one process of the app quit on its own has none of its own either.
    h.model->quit(tool, std::nullopt, false);
    EXPECT_TRUE(windowless.ended());
    // The helper isn't in the windowed set, so quitting it alone sends the signal, although its
    // app does have a window.
    h.model->terminate(editor.processes[1], editor, SIGTERM);
    EXPECT_TRUE(helper.ended());

    // Force Quit stays SIGKILL, window or not.
    h.model->technicalQuit(editor.processes[0], editor, true);
    // The force quit waits for this answer; the windowed process has to stay alive until here for
    // the check to mean anything.
    h.harness.dialogs.answer(true);
    EXPECT_TRUE(windowed.ended());
}

// The pid is alive and has a window, so only the start time can show that the sample describes
// another process. Both routes, the window request and the signal, must respect that, or a reused
// pid would get a stranger's program closed.
TEST(AppModelActions, AProcessNoLongerRunningIsNeitherAskedNorSignalled)
{
    ActionHarness h;
    Child windowed = Child::sleeper();
    h.windows.windowed = {windowed.pid()};
    ProcessSample stale = windowed.sample("editor");
    stale.startTime += 1'000'000; // the pid as another process had it
    AppGroup row = windowed.app("Editor", SafeToQuit::yes);
    h.model->terminate(stale, row, SIGTERM);
    EXPECT_EQ(h.model->toast(), "editor has already stopped.");
    EXPECT_TRUE(h.windows.asked.empty());
    EXPECT_FALSE(windowed.ended());
}

TEST(AppModelActions, CancelQuitsNothing)
{
    ActionHarness h;
    Child child = Child::sleeper();
    AppGroup row = child.app("Editor", SafeToQuit::saveFirst);
    h.show({row});
    h.model->quit(row, std::nullopt, false);
    // With no confirmation text from the caller, the dialog falls back to the "save first" wording
    // with the app's name filled in.
    EXPECT_EQ(h.harness.dialogs.shown[0].text, "Save your work in Editor first.");
    h.harness.dialogs.answer(false);
    // Signal 0 sends nothing and only tests whether the pid exists. A zombie still passes that
    // test, so state 'Z' is ruled out as well.
    EXPECT_EQ(child.state() != 'Z' && kill(child.pid(), 0) == 0, true);
    EXPECT_TRUE(h.model->events().empty());
}

TEST(AppModelActions, OtherKindsAreExplainedNotQuit)
{
    ActionHarness h;
    AppGroup system;
    system.id = "macos";
    system.name = "Linux";
    system.kind = AppGroup::Kind::macOS;
    // The row was never delivered in an update: quit decides from the row it is handed. The
    // wording comes from the row's kind, while the title uses its name.
    h.model->quit(system, std::nullopt, false);
    ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(h.harness.dialogs.shown[0].title, "Leave Linux running");
    EXPECT_EQ(h.harness.dialogs.shown[0].text,
              "This is part of macOS. Your Mac needs it, so Quorvel leaves it running.");
    // There is nothing to agree to, so the dialog has a single button and no way to cancel.
    EXPECT_FALSE(h.harness.dialogs.shown[0].hasCancel);
    EXPECT_EQ(h.harness.dialogs.shown[0].button, "Leave It Running");

    // A program with no app home and no guide entry is unknown to us, not part of the system.
    AppGroup stray;
    stray.id = "exe:/home/al/bin/burner";
    stray.name = "burner";
    stray.kind = AppGroup::Kind::unknown;
    h.model->quit(stray, std::nullopt, false);
    ASSERT_EQ(h.harness.dialogs.shown.size(), 2u);
    EXPECT_EQ(h.harness.dialogs.shown[1].text, "Quorvel doesn't have a guide for burner yet, so it leaves it running.");
}

TEST(AppModelActions, TheQuitEventSaysHowBusyTheAppWas)
{
    ActionHarness h;
    const std::pair<double, std::string> cases[] = {
        {1.0, "It was using 1% of your Mac."},
        {0.99, "It was idle."},
        {0.0, "It was idle."},
    };
    // The limit is 1 percent and includes it: 1.0 gives "using 1%", while 0.99 counts as idle and
    // isn't rounded up.
    for (const auto& [share, note] : cases)
        EXPECT_EQ(h.model->cpuNote(testing::row("app:x", "X", share)), note) << share;
}

// A row whose one process the guide says never to quit.
struct GuardedProcess {
    // The row carries only the verdict not to quit. The effect and advice sentences exist only in
    // the guide entry, so the model can't show them until showIn has delivered that entry.
    GuardedProcess()
    {
        process.pid = 4242;
        process.startTime = 77;
        process.name = "netd";
        group = testing::row("app:/opt/Net", "Net", 3);
        group.processes = {process};
        group.mainPID = process.pid;
        group.safe.kind = SafeToQuit::no;
        entry.displayName = "Network Service";
        entry.safeToQuit = SafeToQuit::no;
        entry.quitEffect = "Your connection drops.";
        entry.advice = "Leave it alone.";
    }
    void showIn(ActionHarness& h) const
    {
        h.harness.clock.advance(2);
        Sampler::Update update = testing::updateAt(h.harness.clock, {group});
        // The match is stored under the process's own id, which is how the model finds the entry
        // for this process again. Changing the pid or start time after this step would risk losing
        // the match.
        update.snapshot.guide[process.id()] = GuideMatch{entry, GuideMatch::Via::name, {}};
        h.harness.deliver(update);
    }
    ProcessSample process;
    AppGroup group;
    GuideEntry entry;
};

TEST(AppModelActions, WhatTheGuideSaysNotToQuitIsExplainedOrAskedAboutSeverely)
{
    ActionHarness h;
    GuardedProcess guarded;
    guarded.showIn(h);

    // The technical quit still asks, with the guide's warning, the "Quit Anyway" button, destructive and critical.
    h.model->technicalQuit(guarded.process, guarded.group, false);
    ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(h.harness.dialogs.shown[0],
              (Dialog{"Quit netd?", "The process guide says not to quit this one. Your connection drops.",
                      "Quit Anyway", Dialog::Style::critical, true, true}));
    // Cancelled, so the check at the end that no event was recorded covers this path too.
    h.harness.dialogs.answer(false);

    // The plain quits explain, each with the guide's effect and its advice.
    h.model->quit(guarded.group, std::nullopt, false);
    AppGroup helperOfTheApp = guarded.group; // the process is not the app's main one
    helperOfTheApp.mainPID.reset();
    h.model->quit(guarded.process, helperOfTheApp);
    // The count includes the technical quit's dialog from above, so the two explanations are at
    // index 1 and 2.
    ASSERT_EQ(h.harness.dialogs.shown.size(), 3u);
    EXPECT_EQ(h.harness.dialogs.shown[1].title, "Leave Net running");
    EXPECT_EQ(h.harness.dialogs.shown[1].text, "Your connection drops. Leave it alone.");
    // A process quit on its own is named by the guide's display name, not by its raw name "netd"
    // or by its app "Net".
    EXPECT_EQ(h.harness.dialogs.shown[2].title, "Leave Network Service running");
    EXPECT_EQ(h.harness.dialogs.shown[2].text, "Your connection drops. Leave it alone.");
    EXPECT_TRUE(h.model->events().empty());
}

TEST(AppModelActions, AProcessThatAlreadyEndedSaysSo)
{
    ActionHarness h;
    Child child = Child::sleeper();
    AppGroup row = child.app("Editor", SafeToQuit::saveFirst);
    row.kind = AppGroup::Kind::unknown;
    // Taken while the child is still alive, so the sample holds its true pid and start time. Only
    // then is the child ended, which leaves a sample that was right but is now out of date.
    ProcessSample process = child.sample("worker");
    child.end();
    h.model->terminate(process, row, SIGTERM);
    EXPECT_EQ(h.model->toast(), "worker has already stopped.");
    // Nothing was quit by the user here, so the log must not claim it.
    EXPECT_TRUE(h.model->events().empty());
    EXPECT_FALSE(h.model->fix());
}

TEST(AppModelActions, AKeyWithAnotherStartTimeIsNeverSignalled)
{
    ActionHarness h;
    Child child = Child::sleeper();
    ProcessSample stale = child.sample("sleep");
    stale.startTime += 1'000'000; // the pid as another process had it
    AppGroup row = child.app("Editor", SafeToQuit::yes);
    row.kind = AppGroup::Kind::unknown;
    // SIGKILL can't be caught or ignored, so a child that is still alive afterwards shows that no
    // signal was sent, not merely that one had no effect.
    h.model->terminate(stale, row, SIGKILL);
    EXPECT_EQ(h.model->toast(), "sleep has already stopped.");
    EXPECT_FALSE(child.ended());
    EXPECT_NE(child.state(), 'Z');
}

TEST(AppModelActions, QuittingASelectedProcessKeepsItSelected)
{
    ActionHarness h;
    Child child = Child::sleeper();
    AppGroup row = child.app("Tools", std::nullopt);
    row.kind = AppGroup::Kind::unknown;
    // Without a main pid, the row's process is handled as one process among others and not as the
    // app itself.
    row.mainPID.reset();
    h.show({row});
    h.model->setSelection(Selection::process(child.key()));
    h.model->technicalQuit(row.processes[0], row, false);
    ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(h.harness.dialogs.shown[0].title, "Quit Tools?");
    // No guide entry warns about this process, so the button is a plain "Quit" and the dialog
    // isn't destructive, unlike "Quit Anyway" for a guarded process.
    EXPECT_EQ(h.harness.dialogs.shown[0].button, "Quit");
    EXPECT_FALSE(h.harness.dialogs.shown[0].destructive);
    h.harness.dialogs.answer(true);
    EXPECT_TRUE(child.ended());
    // The selection is kept by process key, so it stays valid after the process has gone.
    EXPECT_EQ(h.model->selection(), Selection::process(child.key()));
    // Quitting a single process records its use of one core. Quitting a whole app records its
    // share of the whole machine instead.
    EXPECT_EQ(h.model->events().back().detail, "It was using 12% of a CPU core.");
}

TEST(AppModelActions, StillOpenOnlyWhileThePidAndRowMatch)
{
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted with another pid" : "still the same");
        ActionHarness h;
        // SIGTERM leaves this child running, so the quit is recorded but the app stays open. That
        // is the situation the delayed check exists for.
        Child stubborn = Child::ignoringTerm();
        AppGroup row = stubborn.app("Stubborn", SafeToQuit::yes);
        h.show({row});
        h.model->quit(row, std::nullopt, false);
        EXPECT_EQ(h.model->events().back().title, "You quit Stubborn");
        ASSERT_EQ(h.harness.scheduled.size(), 1u);
        // A scheduled entry pairs the delay with the work to run. The test checks the delay here
        // and later calls the work itself, so no real time passes.
        EXPECT_EQ(h.harness.scheduled[0].first, AppModel::stillOpenAfter);

        if (restarted) {
            AppGroup moved = row;
            // The row keeps its id but has another main pid, as after a restart. The check must
            // stay silent then, or it would offer to force quit a process the user never asked to
            // close.
            moved.mainPID = stubborn.pid() + 100000;
            h.show({moved});
        } else {
            // The same row arrives again, so both the pid and the newest update still say the app
            // is open.
            h.show({row});
        }
        h.harness.scheduled[0].second();
        if (restarted) {
            EXPECT_TRUE(h.harness.dialogs.shown.empty());
            continue;
        }
        ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
        EXPECT_EQ(h.harness.dialogs.shown[0].title, "Stubborn is still open");
        EXPECT_EQ(h.harness.dialogs.shown[0].button, "Force Quit");
        EXPECT_TRUE(h.harness.dialogs.shown[0].destructive);
        h.harness.dialogs.answer(true);
        // The forced quit gets through where SIGTERM was ignored, because SIGKILL can't be
        // ignored.
        EXPECT_TRUE(stubborn.ended());
    }
}

TEST(AppModelActions, StillOpenCheckStaysQuietOnceTheAppEnded)
{
    ActionHarness h;
    Child child = Child::sleeper();
    AppGroup row = child.app("Quick", SafeToQuit::yes);
    h.show({row});
    h.model->quit(row, std::nullopt, false);
    // Asserted before the check runs, because the rest of the test means nothing if the child is
    // still alive.
    ASSERT_TRUE(child.ended());
    // No newer update was shown, so the model's last rows still list the app. The check stays
    // quiet all the same, which means it looks at the process itself and not only at the rows.
    h.harness.scheduled[0].second();
    EXPECT_TRUE(h.harness.dialogs.shown.empty());
}

TEST(AppModelActions, PauseAndResume)
{
    ActionHarness h;
    Child child = Child::sleeper();
    ProcessSample process = child.sample("sleep");
    // One call does both jobs: a key that isn't in the suspended set is stopped and added, and a
    // key in the set is continued and removed. No update is needed, as the sample alone identifies
    // the process.
    h.model->toggleSuspend(process);
    EXPECT_TRUE(h.model->suspended().contains(child.key()));
    // 'T' is a stopped process. The child changes state a moment after the signal is sent, so the
    // test asks whether it reaches the state.
    EXPECT_TRUE(child.reaches('T'));
    h.model->toggleSuspend(process);
    EXPECT_FALSE(h.model->suspended().contains(child.key()));
    EXPECT_TRUE(child.reaches('S'));
}

// One signaller that refuses everything is used for force quit, pause and quit in turn. Each must
// show its own toast and leave no trace in the events, the suspended set or the scheduled work.
TEST(AppModelActions, RefusedSignalsShowTheirToasts)
{
    ModelHarness harness;
    testing::RefusingSignaller refusing;
    AppServices services = harness.services();
    services.signaller = &refusing;
    AppModel& model = harness.build(std::move(services));
    Child child = Child::sleeper();
    AppGroup row = child.app("Locked", SafeToQuit::yes);
    harness.deliver(updateAt(harness.clock, {row}));

    model.forceQuit(row);
    ASSERT_EQ(harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(harness.dialogs.shown[0].title, "Force quit Locked?");
    harness.dialogs.answer(true);
    // Exactly one signal was tried, after the user confirmed. The list is compared before the
    // later calls, which go through the same signaller.
    EXPECT_EQ(refusing.sent, std::vector<int>{SIGKILL});
    EXPECT_EQ(model.toast(), "Quorvel can\u2019t quit Locked. It belongs to macOS.");
    // A force quit that failed is not recorded as done.
    EXPECT_TRUE(model.events().empty());

    model.toggleSuspend(row.processes[0]);
    EXPECT_EQ(model.toast(), "Quorvel can\u2019t pause Locked. It belongs to macOS.");
    // The key is added only when the pause worked; otherwise the next toggle would try to resume a
    // process that was never stopped.
    EXPECT_TRUE(model.suspended().empty());

    model.quit(row, std::nullopt, false);
    EXPECT_EQ(model.toast(), "Locked didn\u2019t respond to Quit.");
    // The still-open check follows only a quit that was really sent, so a refused one schedules
    // nothing.
    EXPECT_TRUE(harness.scheduled.empty());
}

// Process names can contain anything, yet the result must be a plain file name inside the report
// folder. In "../../x" the leading dots are dropped and each slash becomes an underscore, giving
// "_.._x". A name with nothing left, such as "...", becomes "process". The pid is always added
// after the name.
TEST(AppModelActions, ReportNamesKeepOnlyPlainCharacters)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"sleep", "sleep-42-sample.txt"},
        {"../../x", "_.._x-42-sample.txt"},
        {".hidden", "hidden-42-sample.txt"},
        {"Web Content", "Web_Content-42-sample.txt"},
        {"...", "process-42-sample.txt"},
        {"a/b\\c", "a_b_c-42-sample.txt"},
    };
    for (const Case& c : cases) {
        ProcessSample process;
        process.pid = 42;
        process.name = c.name;
        EXPECT_EQ(AppModel::reportFileName(process), c.expected) << c.name;
    }
}

TEST(AppModelActions, SampleWritesIntoThePrivateFolderAndOpensTheReport)
{
    ModelHarness harness;
    testing::TemporaryFolder reports;
    AppServices services = harness.services();
    services.reportFolder = [&] { return std::optional<std::filesystem::path>(reports.path()); };
    // The sampler gets an open file descriptor and not a path, so the model alone decides where
    // the report is created. Returning true reports success.
    services.sampleProcess = [](const ProcessKey&, int fd) { return ::write(fd, "report\n", 7) == 7; };
    AppModel& model = harness.build(std::move(services));
    ProcessSample process;
    process.pid = 77;
    process.name = "../../x";
    // Something planted at the report's name is replaced, never written through.
    std::filesystem::create_symlink("/nonexistent-target", reports.path("_.._x-77-sample.txt"));
    model.sample(process);
    // The toast shows the process's real name; only the file name is cleaned.
    EXPECT_EQ(model.toast(), "Sampling ../../x for 3 seconds\u2026");
    // The result comes back as work for the main thread, so the report isn't opened until that
    // work is run here.
    harness.main.runPending();
    ASSERT_EQ(harness.workspace.opened.size(), 1u);
    EXPECT_EQ(harness.workspace.opened[0], std::filesystem::path(reports.path("_.._x-77-sample.txt")));
    EXPECT_EQ(reports.read("_.._x-77-sample.txt"), "report\n");
}

TEST(AppModelActions, CopiedTexts)
{
    AppGroup row;
    row.name = "Editor";
    row.doing = "Quiet";
    row.cpuShare = 4.26;
    row.memory = 3 * 1024 * 1024;
    row.processes.resize(1);
    row.safe.label = "Save first";
    // 4.26 is rounded to 4.3 and 3 * 1024 * 1024 bytes are shown as 3 MB, so a megabyte is counted
    // as 1024 * 1024 bytes here.
    EXPECT_EQ(AppModel::infoText(row),
              "Editor: Quiet\nCPU 4.3% of the whole Mac, memory 3 MB, 1 processes\nSafe to quit? Save first");

    ProcessSample bare;
    bare.pid = 9;
    bare.name = "tool";
    bare.path = "/opt/tool";
    // CPU and memory haven't been measured yet, so their lines are left out instead of being shown
    // as zero. Once both are set below, they appear between the name and the path.
    EXPECT_EQ(AppModel::infoText(bare), "tool (PID 9)\n/opt/tool");
    bare.cpuOfOneCore = 12.34;
    bare.rssApprox = 2 * 1024 * 1024;
    EXPECT_EQ(AppModel::infoText(bare), "tool (PID 9)\nCPU 12.3% of one core\nMemory 2 MB\n/opt/tool");

    ModelHarness harness;
    AppModel& model = harness.build();
    model.copyInfo(bare);
    EXPECT_EQ(harness.workspace.copied.size(), 1u);
    EXPECT_EQ(model.toast(), "Copied");
}

TEST(AppModelActions, RevealShowsOnlyAFileThatStillExists)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    // Of the three calls only this one reaches the workspace. The missing file and the empty path
    // are dropped without being passed on.
    model.reveal("/usr/bin/env");
    model.reveal("/usr/bin/no-such-program-deleted-long-ago");
    model.reveal("");
    EXPECT_EQ(harness.workspace.revealed, (std::vector<std::filesystem::path>{"/usr/bin/env"}));
}

} // namespace
} // namespace quorvel
