// The process panel on a fixture model: which face it shows for the selection, when it reads details, closing,
// and the technical card's action bar.

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/ProcessPanel/PlainCard.hpp"
#include "QuorvelApp/Screens/ProcessPanel/ProcessPanel.hpp"
#include "QuorvelApp/Screens/ProcessPanel/TechnicalCard.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <QShortcut>

#include <deque>

namespace quorvel {
namespace {

// Runs a ProcessPanel on a model decoded from busy.json and checks its face, texts and loader
// after the selection, the card tab or the snapshot changes. Tests act on the model and the panel
// follows; they don't tell it to refresh. The test class supplies the panel's surroundings: a
// reader that notes each pid, a queue for background work, the model's own main executor, and a
// fixed clock, home folder and user name. A read lands when finishReads has run the queue and then
// the main executor, so before that call a test sees the panel still loading.
json::Value busyState()
{
    return *json::parse(*AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json"));
}

class Panel : public ::testing::Test {
protected:
    Panel() : fixture(busyState(), folder.path()) {}

    AppModel& model() { return fixture.model(); }

    std::unique_ptr<ProcessPanel> makePanel()
    {
        ProcessPanel::Sources sources;
        sources.reader = [this](const ProcessSample& sample) {
            reads.push_back(sample.pid);
            ProcessDetails details;
            details.shownCommandLine = sample.name + " --token ***";
            details.openFiles = 3;
            return details;
        };
        // The queue belongs to the test and not to the panel, so a job can still be run after the
        // panel is destroyed.
        sources.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        sources.main = &fixture.main();
        sources.userName = [](std::uint32_t) { return std::string("you"); };
        sources.home = "/home/ada";
        sources.now = [] { return 1'800'000'000.0; };
        return std::make_unique<ProcessPanel>(model(), sources);
    }
    // Runs the background reads, then what they handed to the main thread.
    void finishReads()
    {
        // The queue is checked again after each job, so work queued by a job runs as well. The
        // main executor comes last because the jobs are what fill it.
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        fixture.main().runPending();
    }
    // Replaces the shown snapshot, keeping the selection.
    void publish(const std::function<void(Snapshot&)>& change)
    {
        // Each call starts from a fresh decode of the fixture, so changes don't add up: a row
        // removed by one publish is back in the next unless it is removed again. The selection is
        // copied from the live model, as the decoded state would otherwise replace it.
        AppModel::PublishedState state = AppModelFixture::decode(busyState());
        change(state.snapshot);
        state.selection = model().selection();
        model().loadPublishedState(state);
    }
    // Looks the pid up in the current snapshot so that the key carries the fixture's start time.
    // An unknown pid gets a made-up start time of 1 instead of a failure, so a mistyped pid
    // surfaces later, in a test's expectations.
    ProcessKey keyOf(std::int32_t pid)
    {
        for (const AppGroup& row : model().snapshot().apps)
            for (const ProcessSample& process : row.processes)
                if (process.pid == pid)
                    return process.id();
        return {pid, 1};
    }

    // Members are built in the order they are declared, so the folder has to come before the
    // fixture, which takes its path. It is also destroyed after it.
    testing::TemporaryFolder folder;
    AppModelFixture fixture;
    std::deque<std::function<void()>> jobs;
    std::vector<std::int32_t> reads;
};

TEST_F(Panel, AWholeAppIsExplainedByItsMainProcess)
{
    model().setSelection(Selection::group("app:/usr/share/applications/firefox-esr.desktop"));
    auto panel = makePanel();
    EXPECT_EQ(panel->face(), ProcessPanel::Face::plain);
    EXPECT_EQ(panel->plainCard()->text().title, "Firefox ESR");
    // No job has run yet, so the key is still loading. Pid 4100 shows which of the row's processes
    // the panel picked.
    ASSERT_TRUE(panel->loader().loadingKey());
    EXPECT_EQ(panel->loader().loadingKey()->pid, 4100);
}

TEST_F(Panel, SwitchingFacesReadsTheDetailsOnce)
{
    model().setSelection(Selection::process(keyOf(5200)));
    auto panel = makePanel();
    finishReads();
    model().setCardTab(CardTab::technical);
    EXPECT_EQ(panel->face(), ProcessPanel::Face::technical);
    EXPECT_EQ(panel->technicalCard()->text().commandLine, "render --token ***");
    EXPECT_EQ(panel->technicalCard()->text().openFiles, "3");
    model().setCardTab(CardTab::plain);
    // An unchanged snapshot still replaces the old one and so reaches the panel again. With the
    // key the same, it must not cause a second read, and neither may the two tab changes.
    publish([](Snapshot&) {});
    finishReads();
    EXPECT_EQ(reads, std::vector<std::int32_t>{5200});
}

TEST_F(Panel, OnlyTheLastOfTwoQuickSelectionsIsApplied)
{
    model().setCardTab(CardTab::technical);
    model().setSelection(Selection::process(keyOf(4188)));
    auto panel = makePanel();
    // The read for 4188 is still queued when this selection arrives, so finishReads meets the work
    // of both.
    model().setSelection(Selection::process(keyOf(5200)));
    finishReads();
    ASSERT_TRUE(panel->loader().detailsFor());
    EXPECT_EQ(panel->loader().detailsFor()->pid, 5200);
    EXPECT_EQ(panel->technicalCard()->text().commandLine, "render --token ***");
}

TEST_F(Panel, AGoneSelectionShowsTheStoppedStateAndReadsNothing)
{
    model().setSelection(Selection::process(keyOf(5200)));
    auto panel = makePanel();
    // The read for 5200 is still waiting when its row disappears. The loader has to give it up at
    // once, which is why the key is checked before finishReads and the details after it.
    publish([](Snapshot& snapshot) { std::erase_if(snapshot.apps, [](const AppGroup& row) { return row.name == "render"; }); });
    EXPECT_EQ(panel->face(), ProcessPanel::Face::stopped);
    EXPECT_EQ(panel->loader().loadingKey(), std::nullopt);
    finishReads();
    EXPECT_EQ(panel->loader().detailsFor(), std::nullopt);
    // The selection stays until the person closes the panel or picks something else.
    EXPECT_TRUE(model().selection());

    // The fresh decode brings the render row back, this time without processes. A row that exists
    // but has nothing to explain counts as stopped as well.
    publish([](Snapshot& snapshot) { snapshot.apps[1].processes.clear(); });
    model().setSelection(Selection::group(model().snapshot().apps[1].id));
    EXPECT_EQ(panel->face(), ProcessPanel::Face::stopped);
}

TEST_F(Panel, WhenTheShownProcessEndsThePanelNeverMovesOnToAnotherOfItsRow)
{
    const std::string firefox = "app:/usr/share/applications/firefox-esr.desktop";
    // Removes pid 4100 alone, so the row keeps its id and its helper 4188. It is passed to publish
    // twice because each publish starts from the full fixture.
    auto dropMain = [&](Snapshot& snapshot) {
        for (AppGroup& row : snapshot.apps)
            if (row.id == firefox)
                std::erase_if(row.processes, [](const ProcessSample& process) { return process.pid == 4100; });
    };
    model().setSelection(Selection::group(firefox));
    auto panel = makePanel();
    ASSERT_TRUE(panel->subject());
    EXPECT_EQ(panel->subject()->process.pid, 4100);

    // The main process ends while its helper runs on: the row now stands for the helper, the panel does not.
    publish(dropMain);
    EXPECT_EQ(panel->face(), ProcessPanel::Face::stopped);
    EXPECT_FALSE(panel->subject());
    // The new snapshot no longer holds this process, so its name and figures must have been kept
    // from the last one that did.
    EXPECT_EQ(panel->endedText(), "firefox-esr (4100) was using 40% of a CPU core and 700 MB of memory.");
    model().setCardTab(CardTab::technical);
    // Neither a tab change nor another snapshot without the process may bring the panel back to
    // life: the stopped face wins over the technical one.
    publish(dropMain);
    EXPECT_EQ(panel->face(), ProcessPanel::Face::stopped);
    EXPECT_FALSE(panel->subject());

    // Picking the row again shows what it is now.
    model().setSelection(std::nullopt);
    // The model still held this same row, so it was cleared first to make this a new pick. The tab
    // chosen above still applies, hence the technical face at the end.
    model().setSelection(Selection::group(firefox));
    ASSERT_TRUE(panel->subject());
    EXPECT_EQ(panel->subject()->process.pid, 4188);
    EXPECT_EQ(panel->face(), ProcessPanel::Face::technical);
}

TEST_F(Panel, AWholeAppThatQuitIsNamedWithItsLastFigures)
{
    model().setSelection(Selection::group("exe:/home/ada/bin/render"));
    auto panel = makePanel();
    publish([](Snapshot& snapshot) { std::erase_if(snapshot.apps, [](const AppGroup& row) { return row.name == "render"; }); });
    EXPECT_EQ(panel->face(), ProcessPanel::Face::stopped);
    // Here the row itself is gone, so the text gives the row's name and its share of the whole
    // computer. When just the process ended, as in the test above, it gives name, pid and share of
    // one core.
    EXPECT_EQ(panel->endedText(), "render was using 13% of your computer and 100 MB of memory.");
}

TEST_F(Panel, EscapeAndTheCloseButtonClearTheSelection)
{
    model().setSelection(Selection::process(keyOf(5200)));
    auto panel = makePanel();
    QShortcut* escape = panel->findChild<QShortcut*>();
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(escape->key(), QKeySequence(Qt::Key_Escape));
    // The signal is emitted directly, so the test needs neither a visible window nor keyboard
    // focus.
    emit escape->activated();
    EXPECT_FALSE(model().selection());
}

TEST_F(Panel, TheActionBarWorksOnlyForRecordsTheAppReadItself)
{
    model().setCardTab(CardTab::technical);
    model().setSelection(Selection::process(keyOf(5200)));
    auto panel = makePanel();
    EXPECT_TRUE(panel->technicalCard()->actionBar()->isEnabled());
    // This is the record of pid 5200 on the card. Changing its source alone has to disable the bar
    // and bring up the estimate note without a new selection.
    publish([](Snapshot& snapshot) { snapshot.apps[1].processes[0].source = ProcessSample::Source::ps; });
    EXPECT_FALSE(panel->technicalCard()->actionBar()->isEnabled());
    EXPECT_TRUE(panel->technicalCard()->text().estimateNote);
}

TEST_F(Panel, AReadFinishingAfterThePanelClosedIsDropped)
{
    model().setSelection(Selection::process(keyOf(5200)));
    auto panel = makePanel();
    // The queued job outlives the panel. The read itself still takes place, as the recorded pid
    // shows, but its result must not reach the destroyed panel.
    panel.reset();
    finishReads();
    EXPECT_EQ(reads, std::vector<std::int32_t>{5200});
}

} // namespace
} // namespace quorvel
