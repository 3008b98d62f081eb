// The Apps screen on a fixture model: title and subtitle by mode, the mode picker, and the side-panel slot
// that the selection opens and closes.

#include "QuorvelApp/Design/SearchField.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Apps/AppsScreen.hpp"
#include "QuorvelApp/Screens/Apps/AppsScreenTexts.hpp"
#include "QuorvelApp/Screens/Apps/SidePanelSlot.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quorvel {
namespace {

std::filesystem::path busyFixture()
{
    return std::filesystem::path(QUORVEL_FIXTURES_DIR) / "AppModel" / "busy.json";
}

class AppsScreenTest : public ::testing::Test {
protected:
    // The folder is declared before the fixture, so its path exists when the fixture is loaded and
    // it is destroyed after the fixture.
    AppsScreenTest() : fixture(AppModelFixture::load(busyFixture(), folder.path())) {}

    AppModel& model() { return fixture->model(); }
    std::unique_ptr<AppsScreen> makeScreen()
    {
        auto screen = std::make_unique<AppsScreen>(model());
        screen->resize(1000, 700);
        // The tests check isVisible(), which is true only when the widget's window has been shown
        // as well.
        screen->show();
        return screen;
    }
    // Lets the panel's slide end (bounded, for a loaded machine).
    static void settle(const AppsScreen& screen)
    {
        QElapsedTimer timer;
        timer.start();
        // Each pass handles events for at most 10 ms, and the loop gives up after 10 seconds.
        // Reaching that limit isn't reported here; the expectations after the call fail instead.
        while (screen.panelSlot()->isSliding() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testing::TemporaryFolder folder;
    std::unique_ptr<AppModelFixture> fixture;
};

TEST(AppsScreenTexts, SubtitleByModeAndData)
{
    // Without data the counts are ignored, so 10 and 2 don't appear in the text.
    EXPECT_EQ(AppsScreenTexts::subtitle(false, AppsMode::apps, 10, 2), "Reading your apps\u2026");
    EXPECT_EQ(AppsScreenTexts::subtitle(true, AppsMode::apps, 1234, 87), "1,234 processes in 87 apps");
    EXPECT_EQ(AppsScreenTexts::subtitle(true, AppsMode::allProcesses, 1234, 87),
              "1,234 processes \u00B7 CPU is % of one core");
    EXPECT_EQ(AppsScreenTexts::title(AppsMode::apps), "Apps");
    EXPECT_EQ(AppsScreenTexts::title(AppsMode::allProcesses), "All Processes");
}

TEST_F(AppsScreenTest, ChoosingAModeSetsTheCardTabAndKeepsTheSelection)
{
    auto screen = makeScreen();
    // The selection is made before the first switch and must survive both: to the second segment
    // with the technical tab, and back to the first with the plain one.
    model().setSelection(Selection::process({4188, 1799990100000000}));
    screen->modePicker()->segments()[1]->click();
    EXPECT_EQ(model().appsMode(), AppsMode::allProcesses);
    EXPECT_EQ(model().cardTab(), CardTab::technical);
    EXPECT_EQ(screen->modePicker()->selectedIndex(), 1);
    screen->modePicker()->segments()[0]->click();
    EXPECT_EQ(model().cardTab(), CardTab::plain);
    EXPECT_TRUE(model().selection().has_value());
}

TEST_F(AppsScreenTest, ASelectionSlidesThePanelInAndClearingItTakesThePanelAway)
{
    int built = 0;
    // panelBuilder() hands out a reference to a builder shared by all screens. The replacement
    // captures a local counter by reference, so the original has to be put back before this test
    // ends.
    const AppsScreen::PanelBuilder original = AppsScreen::panelBuilder();
    AppsScreen::panelBuilder() = [&built](AppModel&) {
        ++built;
        return new QWidget;
    };
    auto screen = makeScreen();
    EXPECT_EQ(screen->panelSlot()->panel(), nullptr);
    EXPECT_TRUE(screen->searchField()->isVisible());
    EXPECT_TRUE(screen->statusBar()->isVisible());

    // The panel is built inside this call, so it can be checked without running events. Only the
    // slide needs time, which is why progress is still below 1 until settle().
    model().setSelection(Selection::group("macos"));
    ASSERT_NE(screen->panelSlot()->panel(), nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(screen->searchField()->isVisible()) << "the panel takes the search field's room";
    EXPECT_FALSE(screen->statusBar()->isVisible());
    EXPECT_LT(screen->panelSlot()->progress(), 1) << "it slides in";
    settle(*screen);
    EXPECT_EQ(screen->panelSlot()->progress(), 1);
    EXPECT_EQ(screen->panelSlot()->width(), SidePanelSlot::panelWidth);
    EXPECT_EQ(screen->panelSlot()->panel()->geometry(), screen->panelSlot()->rect());

    model().setSelection(Selection::process({4188, 1799990100000000}));
    EXPECT_EQ(built, 1) << "the shown panel follows the selection itself";

    // The panel and the search field change at once, but the slot itself stays until the slide out
    // has ended, so its visibility is checked only after settle().
    model().setSelection(std::nullopt);
    EXPECT_EQ(screen->panelSlot()->panel(), nullptr);
    EXPECT_TRUE(screen->searchField()->isVisible());
    settle(*screen);
    EXPECT_FALSE(screen->panelSlot()->isVisible());
    AppsScreen::panelBuilder() = original;
}

TEST_F(AppsScreenTest, AScreenBuiltWithASelectionShowsThePanelAtOnce)
{
    // Selecting before the screen exists leaves nothing to slide from, so progress is 1 with no
    // call to settle().
    model().setSelection(Selection::group("macos"));
    auto screen = makeScreen();
    ASSERT_NE(screen->panelSlot()->panel(), nullptr);
    EXPECT_EQ(screen->panelSlot()->progress(), 1);
}

} // namespace
} // namespace quorvel
