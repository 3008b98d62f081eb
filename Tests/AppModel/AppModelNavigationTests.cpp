/*
 * Drives the model's sorting, selection, sidebar readings, launch-time selection and toasts, using
 * invented groups and PIDs in place of running processes. Most tests build a NavigationHarness,
 * deliver rows as a sampler update, change the model and read back what it derives. Selections
 * refer to groups by ID and to processes by PID and start time, and are resolved against the
 * latest delivered rows. Updates therefore have to come before the selection checks that depend on
 * them.
 */
#include "ModelHarness.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::row;
using testing::updateAt;

// Every member gets the start time 77, which is why process selections below are written as a PID
// paired with 77.
ProcessSample member(std::int32_t pid, std::string name)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.startTime = 77;
    sample.name = std::move(name);
    return sample;
}

// The arguments go through to ModelHarness, which is how a test gives the model a "-qv.select"
// name at start. The model reference taken from it is valid only while the harness lives.
struct NavigationHarness {
    explicit NavigationHarness(std::vector<std::string> arguments = {}) : harness(std::move(arguments))
    {
        model = &harness.build();
        model->setWindowVisible(true);
    }
    // Replaces the whole list of rows, five seconds after the previous update; a group left out
    // counts as gone.
    void show(std::vector<AppGroup> rows)
    {
        harness.clock.advance(5);
        harness.deliver(updateAt(harness.clock, std::move(rows)));
    }
    ModelHarness harness;
    AppModel* model = nullptr;
};

TEST(AppModelNavigation, SortDirections)
{
    NavigationHarness nav;
    AppModel& model = *nav.model;
    // The first toggle on CPU already gives ascending order, so a new model starts out sorted by
    // CPU, descending. Toggling the current column flips its direction; here name then comes up
    // ascending and PID descending.
    model.toggleSort(SortColumn::cpu);
    EXPECT_TRUE(model.sortAscending());
    model.toggleSort(SortColumn::name);
    EXPECT_EQ(model.sortColumn(), SortColumn::name);
    EXPECT_TRUE(model.sortAscending());
    model.toggleSort(SortColumn::name);
    EXPECT_FALSE(model.sortAscending());
    model.toggleSort(SortColumn::pid);
    EXPECT_FALSE(model.sortAscending());
}

TEST(AppModelNavigation, SelectedSubject)
{
    NavigationHarness nav;
    AppModel& model = *nav.model;
    AppGroup app = row("app:firefox", "Firefox", 20);
    app.processes = {member(10, "firefox-helper"), member(11, "firefox")};
    // The main process is deliberately second in the list, so the check fails if the first process
    // is simply taken.
    app.mainPID = 11;
    AppGroup system = row("macos", "Linux", 2, AppGroup::Kind::macOS);
    system.processes = {member(1, "systemd"), member(2, "kthreadd")};
    // Set to the second process on purpose: the system group must still resolve to systemd, so its
    // main PID does not decide the subject as it does for an app.
    system.mainPID = 2;
    nav.show({app, system});

    model.setSelection(Selection::group("app:firefox"));
    auto subject = model.selectedSubject();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->process.name, "firefox");
    EXPECT_TRUE(subject->isWholeGroup);

    model.setSelection(Selection::group("macos"));
    EXPECT_EQ(model.selectedSubject()->process.name, "systemd");

    // Selecting a process also finds the group that holds it, but the subject no longer stands for
    // the whole group.
    model.setSelection(Selection::process({10, 77}));
    EXPECT_FALSE(model.selectedSubject()->isWholeGroup);
    EXPECT_EQ(model.selectedSubject()->group.id, "app:firefox");

    // The main process exited; the row stands on its first remaining process.
    app.processes = {member(10, "firefox-helper")};
    // mainPID is still 11 here, although no such process remains in the list.
    nav.show({app});
    model.setSelection(Selection::group("app:firefox"));
    EXPECT_EQ(model.selectedSubject()->process.name, "firefox-helper");
    // An unknown group yields no subject, but the selection itself is kept and not cleared.
    model.setSelection(Selection::group("gone"));
    EXPECT_FALSE(model.selectedSubject());
    EXPECT_EQ(model.selection(), Selection::group("gone"));
}

TEST(AppModelNavigation, SidebarShowsNothingBeforeData)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    for (Screen screen : allCases<Screen>())
        EXPECT_EQ(model.sidebarAccessory(screen), SidebarAccessory::none()) << rawValue(screen);
}

TEST(AppModelNavigation, SidebarReadings)
{
    NavigationHarness nav;
    // Built by hand because show() sets only rows, while this test needs system readings and a
    // verdict too.
    Sampler::Update update = updateAt(nav.harness.clock, {row("a", "A", 12), row("b", "B", 3)});
    update.snapshot.system.cpu.total = 42.4;
    update.snapshot.system.heat.cpuCelsius = 61.5;
    update.snapshot.system.network = NetworkSample{2048, 900'000};
    update.verdict.state = HealthState::needsLook;
    nav.harness.deliver(update);
    AppModel& model = *nav.model;
    ASSERT_TRUE(model.hasData());

    struct Case {
        Screen screen;
        SidebarAccessory expected;
    };
    // Readings are rounded to whole numbers: 42.4 becomes "42%" and 61.5 becomes "62" degrees. The
    // two rows give "2", and needsLook gives the warning dot.
    const std::vector<Case> cases = {
        {Screen::overview, SidebarAccessory::dot(Tone::warn)},
        {Screen::apps, SidebarAccessory::value("2")},
        {Screen::history, SidebarAccessory::none()},
        {Screen::alerts, SidebarAccessory::none()},
        {Screen::cpu, SidebarAccessory::value("42%")},
        {Screen::battery, SidebarAccessory::none()},
        {Screen::heat, SidebarAccessory::value("62\u00B0")},
        {Screen::storage, SidebarAccessory::none()},
        {Screen::graphics, SidebarAccessory::none()},
        {Screen::startup, SidebarAccessory::none()},
        {Screen::sound, SidebarAccessory::none()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.sidebarAccessory(c.screen), c.expected) << rawValue(c.screen);
    // Only the kind is checked, so the wording of the network rate can change without breaking
    // this test.
    EXPECT_EQ(model.sidebarAccessory(Screen::network).kind, SidebarAccessory::Kind::value);
}

TEST(AppModelNavigation, PendingSelectionWaitsForDataAndMatchesRules)
{
    NavigationHarness nav({"-qv.select", "FIREFOX"});
    AppModel& model = *nav.model;
    // Applying before any data has arrived must keep the name pending; dropping it would lose the
    // request made at launch.
    model.applyPendingSelection();
    EXPECT_EQ(model.pendingSelectionName(), "FIREFOX");

    AppGroup app = row("app:firefox", "Firefox", 20);
    nav.show({app});
    model.applyPendingSelection();
    // Group names match without regard to case, so "FIREFOX" finds "Firefox". A match uses up the
    // pending name.
    EXPECT_EQ(model.selection(), Selection::group("app:firefox"));
    EXPECT_FALSE(model.pendingSelectionName());
}

TEST(AppModelNavigation, PendingProcessNameMatchesExactly)
{
    NavigationHarness nav({"-qv.select", "Web Content"});
    AppModel& model = *nav.model;
    AppGroup app = row("app:firefox", "Firefox", 20);
    // Differs from the requested name only in case. Process names must match exactly, so the
    // request stays pending and nothing is selected.
    app.processes = {member(40, "web content")};
    nav.show({app});
    model.applyPendingSelection();
    EXPECT_EQ(model.pendingSelectionName(), "Web Content");
    EXPECT_FALSE(model.selection());

    app.processes.push_back(member(41, "Web Content"));
    nav.show({app});
    model.applyPendingSelection();
    EXPECT_EQ(model.selection(), Selection::process({41, 77}));
    // The group is expanded as well, since the selected process is a row inside it.
    EXPECT_TRUE(model.expanded().contains("app:firefox"));
}

TEST(AppModelNavigation, ToastsClearThemselvesUnlessReplaced)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    model.showToast("first");
    model.showToast("second");
    EXPECT_EQ(model.toast(), "second");
    // Runs the events that are already due, without waiting. Nothing left over from the first
    // toast may clear the second.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.toast(), "second");
}

} // namespace
} // namespace quorvel
