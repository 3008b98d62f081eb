/*
 * Performs quit fixes on child processes the test starts, then checks the fix session the model
 * opens, keeps or drops. A test builds a FixHarness, hands it app groups as sampler updates, and
 * performs the action of a finding made for one of them. Where the app wants saving first, nothing
 * is quit until the queued dialog is answered. Model time moves only when the harness clock is
 * advanced, so delays and watches of many seconds pass without waiting. The last two tests go on
 * to undo the fix.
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

// The ID is the prefix plus the group's own ID, so a group "x" gives "cpuCulprit:x". The tests
// rebuild that string to recognise the finding in fix() and in the come-back list, so the two
// spellings must stay equal. A group without a main PID puts 0 in the action.
Finding cpuFinding(const AppGroup& group)
{
    Finding finding;
    finding.id = "cpuCulprit:" + group.id;
    finding.groupID = group.id;
    finding.groupName = group.name;
    finding.action = FixAction{FixAction::QuitApp{group.id, group.mainPID.value_or(0)}, "Quit " + group.name, {}};
    return finding;
}

// The services point at the signaller and window closer held in this same object. A copied or
// moved harness would leave the model using the members of the old one, so build it in place.
struct FixHarness {
    FixHarness()
    {
        AppServices services = harness.services();
        services.signaller = &signaller;
        services.windows = &windows;
        model = &harness.build(std::move(services));
    }
    // The clock moves before the update is stamped, so every pass is two seconds later than the
    // one before: 40 passes cover 80 seconds. Passing no rows tells the model that no app is
    // running.
    void pass(std::vector<AppGroup> rows)
    {
        harness.clock.advance(2);
        harness.deliver(updateAt(harness.clock, std::move(rows)));
    }
    ModelHarness harness;
    ExactProcessSignaller signaller;
    FakeWindowCloser windows;
    AppModel* model = nullptr;
};

TEST(AppModelFixSessions, OpensOnlyForTheFindingsAppWithinNinetySeconds)
{
    struct Case {
        const char* name;
        double delay;
        bool otherAppFirst;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"confirmed soon", 5, false, true},
        {"confirmed 89.9 seconds later", 89.9, false, true},
        {"confirmed exactly 90 seconds later", 90, false, false},
        {"confirmed 100 seconds later", 100, false, false},
        {"another app quit first", 5, true, true},
    };
    // Each case gets its own harness and children, since a case ends processes and moves the
    // clock.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixHarness h;
        Child busy = Child::sleeper();
        Child other = Child::sleeper();
        AppGroup app = busy.app("Busy", SafeToQuit::saveFirst);
        AppGroup bystander = other.app("Other", SafeToQuit::yes);
        h.pass({app, bystander});
        h.model->perform(*cpuFinding(app).action, cpuFinding(app));
        // One dialog must be waiting here, because the app is saveFirst. The delay below is the
        // time the person leaves it unanswered.
        ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
        h.harness.clock.advance(c.delay);
        // Quitting a different app in between must neither open a session for that app nor use up
        // the one still pending for Busy.
        if (c.otherAppFirst) {
            h.model->quit(bystander, std::nullopt, false);
            EXPECT_TRUE(other.ended());
            EXPECT_FALSE(h.model->fix());
        }
        h.harness.dialogs.answer(true);
        EXPECT_TRUE(busy.ended());
        EXPECT_EQ(h.model->fix().has_value(), c.opens);
        if (c.opens) {
            EXPECT_EQ(h.model->fix()->reopenPath, app.bundlePath);
            EXPECT_EQ(h.model->fix()->findingID, "cpuCulprit:" + app.id);
        }
    }
}

// Cancelling marks the alert read but records no answer, so the same alert can be acted on a
// second time. Only the confirmed quit stores "quit" and opens the session.
TEST(AppModelFixSessions, AFixFromAnAlertAnswersItOnlyOnceQuit)
{
    FixHarness h;
    Child busy = Child::sleeper();
    AppGroup app = busy.app("Busy", SafeToQuit::saveFirst);
    // The alert below names only the group. The finding with the quit action arrives in this
    // verdict, so the update has to be delivered before act() is called.
    Sampler::Update update = updateAt(h.harness.clock, {app});
    update.verdict.state = HealthState::needsLook;
    update.verdict.primary = cpuFinding(app);
    h.harness.deliver(update);
    AlertEvent alert;
    alert.id = Uuid::random();
    alert.groupID = app.id;
    alert.title = "Busy is using a lot of CPU";
    h.model->deliver(alert);

    h.model->act(alert);
    h.harness.dialogs.answer(false); // Cancel
    EXPECT_TRUE(h.model->alerts().back().isRead);
    EXPECT_FALSE(h.model->alerts().back().answer);

    h.model->act(alert);
    h.harness.dialogs.answer(true);
    EXPECT_TRUE(busy.ended());
    EXPECT_EQ(h.model->alerts().back().answer, "quit");
    EXPECT_TRUE(h.model->fix());
}

TEST(AppModelFixSessions, AnAppAskedThroughItsWindowsWaitsForThePersonUntilItHasGone)
{
    FixHarness h;
    Child busy = Child::sleeper();
    // Listing the PID here makes the closer treat the child as having a window, so the confirmed
    // quit asks that window instead of ending the process. The child is therefore still sleeping
    // ('S') afterwards, yet the session is already open.
    h.windows.windowed = {busy.pid()};
    AppGroup app = busy.app("Busy", SafeToQuit::saveFirst);
    h.pass({app});
    h.model->perform(*cpuFinding(app).action, cpuFinding(app));
    h.harness.dialogs.answer(true);
    EXPECT_EQ(busy.state(), 'S');
    ASSERT_TRUE(h.model->fix());
    EXPECT_TRUE(h.model->fix()->waitingForPerson());

    // It sits idle behind its save question for the whole watch: finished, and still waiting.
    AppGroup asking = app;
    asking.cpuShare = 0;
    for (int i = 0; i < 40; ++i)
        h.pass({asking});
    EXPECT_TRUE(h.model->fix()->watch.isDone());
    EXPECT_TRUE(h.model->fix()->waitingForPerson());

    // The group's absence from the pass is what ends the wait; nothing in the test ends the child
    // itself.
    h.pass({});
    EXPECT_FALSE(h.model->fix()->waitingForPerson());
}

// 200 passes overfill the buffer, and the last point must carry the current uptime, which shows
// that the oldest points are the ones dropped. Points are gathered even though no fix was
// performed.
TEST(AppModelFixSessions, KeepsTheNewestNinetyPoints)
{
    FixHarness h;
    for (int i = 0; i < 200; ++i)
        h.pass({});
    ASSERT_EQ(h.model->fixPoints().size(), AppModel::fixPointCapacity);
    EXPECT_EQ(h.model->fixPoints().back().uptime, h.harness.clock.uptime());
}

// Finishing closes the session in both cases, but the finding joins the come-back list only if the
// watch had run to its end.
TEST(AppModelFixSessions, StopWatchingOrDoneWithTellMe)
{
    for (bool waitForResult : {false, true}) {
        SCOPED_TRACE(waitForResult ? "Done after the result" : "Stop Watching early");
        FixHarness h;
        Child busy = Child::sleeper();
        AppGroup app = busy.app("Busy", SafeToQuit::yes);
        h.pass({app});
        h.model->perform(*cpuFinding(app).action, cpuFinding(app));
        ASSERT_TRUE(h.model->fix());
        // Stops as soon as the watch is done, with a ceiling of 60 passes, or 120 seconds of model
        // time, so a watch that never finishes fails the check below instead of hanging.
        if (waitForResult)
            for (int i = 0; i < 60 && !h.model->fix()->watch.isDone(); ++i)
                h.pass({});
        EXPECT_EQ(h.model->fix()->watch.isDone(), waitForResult);
        h.model->finishFix();
        EXPECT_FALSE(h.model->fix());
        EXPECT_EQ(h.model->alertEngine().comeBack.contains("cpuCulprit:" + app.id), waitForResult);
    }
}

TEST(AppModelFixSessions, UndoReopensTheAppFromItsDesktopEntry)
{
    FixHarness h;
    testing::TemporaryFolder desktop;
    std::string marker = desktop.path("reopened");
    // The %U field code must vanish from the parsed command, leaving just the program and the
    // marker path.
    std::string entry = desktop.write("busy.desktop", "[Desktop Entry]\nType=Application\nName=Busy\nExec=/usr/bin/touch " +
                                                         marker + " %U\n");
    DesktopWorkspace workspace;
    auto command = workspace.launchCommand(entry);
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, (std::vector<std::string>{"/usr/bin/touch", marker}));

    Child busy = Child::sleeper();
    AppGroup app = busy.app("Busy", SafeToQuit::yes);
    app.bundlePath = entry;
    h.pass({app});
    h.model->perform(*cpuFinding(app).action, cpuFinding(app));
    ASSERT_TRUE(h.model->fix());
    h.model->undoFix();
    EXPECT_FALSE(h.model->fix());
    EXPECT_EQ(h.model->toast(), "Busy is opening again.");
    // The harness workspace records what the model asked to launch. The real workspace then runs
    // the parsed command, so the marker file proves that the entry can start a program.
    ASSERT_EQ(h.harness.workspace.launched.size(), 1u);
    EXPECT_TRUE(workspace.launch(*command));
    // Polls for up to two seconds (200 times 10 ms), so the check does not depend on the program
    // having finished when launch() returns.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(AppModelFixSessions, UndoWithoutReopenPathLeavesTheSheetOpen)
{
    FixHarness h;
    Child busy = Child::sleeper();
    AppGroup app = busy.app("Busy", SafeToQuit::yes);
    app.kind = AppGroup::Kind::unknown;
    app.mainPID.reset();
    h.pass({app});
    Finding finding = cpuFinding(app);
    // With no main PID, the action from cpuFinding would carry 0, so the child is named by its own
    // process key instead.
    finding.action = FixAction{FixAction::QuitProcess{busy.key()}, "Quit sleep", {}};
    h.model->perform(*finding.action, finding);
    ASSERT_TRUE(h.model->fix());
    EXPECT_FALSE(h.model->fix()->reopenPath);
    // With nothing to reopen, undo must keep the session rather than close it as if the app were
    // coming back.
    h.model->undoFix();
    EXPECT_TRUE(h.model->fix());
}

} // namespace
} // namespace quorvel
