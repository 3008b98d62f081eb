/*
 * Checks how requests from outside turn into a quit dialog, an explanation, a toast or nothing.
 * Each test delivers rows, calls handleQuitRequest with a name or handleShortcutRequest without
 * one, and looks at the dialogs the harness recorded. Both kinds work from the newest update, not
 * from the published snapshot, and share one quiet time that starts when a dialog is shown. The
 * last test calls the choice behind the shortcut directly, with a table of rows.
 */
#include "ModelHarness.hpp"

#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/RequestContract.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::row;
using testing::updateAt;

// Defaults describe a row that may be quit, so each test spoils just the property it is about. An
// empty safe value means the safety is unknown, which is not the same as SafeToQuit::no. All rows
// share pid 100, so tests tell them apart by name.
AppGroup quittable(std::string id, std::string name, double share, std::optional<SafeToQuit> safe = SafeToQuit::saveFirst)
{
    AppGroup group = row(std::move(id), std::move(name), share);
    group.mainPID = 100;
    group.safe.kind = safe;
    return group;
}

struct RequestHarness {
    // The setting is stored before build(), so the model finds it at start. With false the key is
    // left absent rather than stored as false.
    explicit RequestHarness(bool switchedOn = true)
    {
        if (switchedOn)
            harness.settings.set(std::string(QuitRequest::enabledKey), true);
        model = &harness.build();
    }
    // An update that arrives while nothing is visible.
    void newest(std::vector<AppGroup> rows)
    {
        // Each update is one second later than the last. Tests that count seconds have to include
        // this step.
        harness.clock.advance(1);
        harness.deliver(updateAt(harness.clock, std::move(rows)));
    }
    std::size_t dialogs() const { return harness.dialogs.shown.size(); }
    ModelHarness harness;
    AppModel* model = nullptr;
};

TEST(AppModelRequests, TheSwitchGuardsQuitRequestsOnly)
{
    RequestHarness off(false);
    off.newest({quittable("a", "Editor", 40)});
    off.model->handleQuitRequest("Editor");
    EXPECT_EQ(off.dialogs(), 0u);
    // The shortcut still asks with the switch off, and its dialog isn't blocked by the refused
    // request, which started no quiet time.
    off.model->handleShortcutRequest();
    EXPECT_EQ(off.dialogs(), 1u);
}

TEST(AppModelRequests, AHiddenAppStillNamesTheAppBusyNow)
{
    RequestHarness h;
    // The window was open an hour ago, when Editor was the busy one.
    h.model->setWindowVisible(true);
    h.newest({quittable("a", "Editor", 40)});
    h.model->setWindowVisible(false);
    h.harness.clock.advance(3600);
    // Choosing from the old snapshot would name Editor at 40 %. The newest update has it at 1 %,
    // below the 5 % floor, and Renderer at 70 %.
    h.newest({quittable("a", "Editor", 1), quittable("b", "Renderer", 70)});
    EXPECT_EQ(h.model->snapshot().apps.size(), 1u); // the shown snapshot is the old one

    int opened = 0;
    h.model->openMainWindow = [&] { ++opened; };
    h.model->handleShortcutRequest();
    ASSERT_EQ(h.dialogs(), 1u);
    EXPECT_EQ(h.harness.dialogs.shown[0].title, "Quit Renderer?");
    // The request also switches to the apps screen and opens the main window once, so the dialog
    // doesn't appear without its context.
    EXPECT_EQ(h.model->screen(), Screen::apps);
    EXPECT_EQ(opened, 1);
}

// Counting uptime from the first dialog, requests at 3 seconds are dropped and one at 5.5 is
// shown. Counting again from that second dialog, exactly 5 is still quiet and 5.1 is not.
TEST(AppModelRequests, OneQuietTimeForBothKindsOnTheUptimeClock)
{
    RequestHarness h;
    h.newest({quittable("a", "Editor", 40)});
    h.model->handleQuitRequest("Nobody");
    h.harness.clock.advance(1);
    h.model->handleQuitRequest("Editor"); // the unmatched one did not start the quiet time
    EXPECT_EQ(h.dialogs(), 1u);
    // Dropped requests must not prolong the quiet time: the next one comes 2.5 seconds after these
    // but 5.5 after the dialog, and is shown.
    h.harness.clock.advance(3);
    h.model->handleQuitRequest("Editor");
    h.model->handleShortcutRequest();
    EXPECT_EQ(h.dialogs(), 1u);
    // A wall clock set back an hour changes nothing: the quiet time runs on uptime.
    h.harness.clock.setNow(h.harness.clock.now() - 3600);
    h.harness.clock.setUptime(h.harness.clock.uptime() + 2.5);
    h.model->handleQuitRequest("Editor");
    EXPECT_EQ(h.dialogs(), 2u);
    h.harness.clock.setUptime(h.harness.clock.uptime() + 5);
    h.model->handleShortcutRequest(); // exactly 5 seconds later is still quiet
    EXPECT_EQ(h.dialogs(), 2u);
    h.harness.clock.advance(0.1);
    h.model->handleShortcutRequest();
    EXPECT_EQ(h.dialogs(), 3u);
}

TEST(AppModelRequests, QuitRequestsForRowsThatMayNotBeQuitAreDropped)
{
    RequestHarness h;
    AppGroup system = quittable("macos.display", "Display", 30);
    system.kind = AppGroup::Kind::subsystem;
    h.newest({system, quittable("r", "Daemon", 30, SafeToQuit::restarts), quittable("n", "Core", 30, SafeToQuit::no)});
    // One dialog from any of the names would fail the test, even though the quiet time would then
    // swallow the rest.
    for (const char* name : {"Display", "Daemon", "Core", "display"})
        h.model->handleQuitRequest(name);
    EXPECT_EQ(h.dialogs(), 0u);
}

TEST(AppModelRequests, AnAppWithoutMainProcessIsExplained)
{
    RequestHarness h;
    AppGroup editor = quittable("a", "Editor", 40);
    editor.mainPID.reset();
    h.newest({editor});
    // A request by name gets an answer here, while the shortcut simply passes over a row without a
    // main process.
    h.model->handleQuitRequest("Editor");
    ASSERT_EQ(h.dialogs(), 1u);
    EXPECT_EQ(h.harness.dialogs.shown[0].title, "Leave Editor running");
}

TEST(AppModelRequests, NothingBusyEnough)
{
    RequestHarness h;
    h.newest({quittable("a", "A", 4.9), quittable("b", "B", 3)});
    // The busiest row, at 4.9 %, misses the floor of 5 %. The user pressed something and must see
    // a reply, so a toast takes the place of the dialog.
    h.model->handleShortcutRequest();
    EXPECT_EQ(h.dialogs(), 0u);
    EXPECT_EQ(h.model->toast(), "No app is busy enough to be worth quitting.");
}

// Picks the highest share among rows that pass every filter, with the first row winning a tie. The
// floor is inclusive: 5.0 passes and 4.99 does not.
TEST(AppModelRequests, BusiestQuittable)
{
    const std::string own(Identifiers::appBundleID);
    // The model must never offer to quit itself. This row is known by its bundle id alone and the
    // next by its row id alone, so both comparisons are needed. At 90 % either would win if it
    // were let through.
    AppGroup ownByBundle = quittable("app:/opt/quorvel", "Quorvel", 90);
    ownByBundle.bundleID = own;
    AppGroup ownById = quittable(own, "Quorvel", 90);
    AppGroup noMain = quittable("m", "NoMain", 80);
    noMain.mainPID.reset();
    AppGroup system = quittable("s", "System", 80);
    system.kind = AppGroup::Kind::macOS;

    struct Case {
        const char* name;
        std::vector<AppGroup> rows;
        std::optional<std::string> chosen;
    };
    const std::vector<Case> cases = {
        {"first of equals", {quittable("a", "A", 12), quittable("b", "B", 12)}, "A"},
        {"highest share", {quittable("a", "A", 12), quittable("b", "B", 30)}, "B"},
        {"floor is 5 %", {quittable("a", "A", 5.0), quittable("b", "B", 4.99)}, "A"},
        {"below the floor", {quittable("a", "A", 4.9)}, std::nullopt},
        {"own app by bundle id", {ownByBundle, quittable("a", "A", 6)}, "A"},
        {"own app by row id", {ownById}, std::nullopt},
        {"no main process, not an app", {noMain, system}, std::nullopt},
        {"restarts and no", {quittable("r", "R", 50, SafeToQuit::restarts), quittable("n", "N", 50, SafeToQuit::no)},
         std::nullopt},
        {"unknown safety passes", {quittable("u", "U", 50, std::nullopt)}, "U"},
    };
    for (const Case& c : cases) {
        auto chosen = AppModel::busiestQuittable(c.rows, own);
        // Rows are compared by name only, with no choice turned into an empty optional so that
        // both outcomes fit one check.
        EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.chosen) << c.name;
    }
}

} // namespace
} // namespace quorvel
