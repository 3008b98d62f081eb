/*
 * Builds the memory screen on a model loaded from a JSON fixture and checks the texts, minute
 * counts and model changes that come out. The first test writes a history database before loading
 * the model, so the verdict rests on recorded minutes; the second passes no history path, so the
 * title can only speak of the present. Clicks go through the real buttons, which shows that the
 * range picker and the link to the Apps screen are wired up.
 */
#include "QuorvelApp/Screens/Memory/MemoryScreen.hpp"
#include "Support/TestPaths.hpp"

#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Memory/PressureChart.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cmath>
#include <ctime>

namespace quorvel {
namespace {

TEST(MemoryScreen, TheVerdictAndChartComeFromHistory)
{
    // Declared first so that it is destroyed last, after the screen and the fixture that use the
    // files in it.
    testing::TemporaryFolder folder;
    testing::AskHistoryShape shape;
    shape.now = double(std::time(nullptr));
    // Start of the previous UTC day: the floor drops the time of day, so a clock at 172900 gives
    // 172800 - 86400 = 86400.
    shape.yesterday = std::floor(shape.now / 86400) * 86400 - 86400;
    shape.installed = shape.now - 3 * 86400;
    shape.days = 2;
    // The 7-day range reads the hour tables.
    shape.rollUp = true;
    ASSERT_TRUE(testing::writeAskHistoryFile(folder.path("history.sqlite"), shape));
    auto fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path(),
                                         folder.path("history.sqlite"));
    ASSERT_TRUE(fixture);

    MemoryScreen screen(fixture->model());
    EXPECT_EQ(screen.range(), PartRange::week);
    EXPECT_EQ(screen.rangePicker()->selectedIndex(), 1);
    // Two days of minutes, one in ten tight and a little over one in a hundred out of room.
    EXPECT_EQ(screen.minutes(), (PressureMinutes{2592, 259, 29}));
    // 29 of 2880 minutes is 1.007% out of room, just past the 1% at which the verdict changes.
    EXPECT_EQ(screen.header()->content().title, "More memory would help.");
    // The status word follows the pressure at this moment, not the recorded minutes.
    EXPECT_EQ(screen.header()->content().status, "Getting tight");
    EXPECT_FALSE(screen.chart()->showsEmptyNote());
    EXPECT_NE(screen.tightValue()->text(), "Never");
    ASSERT_EQ(screen.appRows().size(), 3u);

    // The last 24 hours: the same screen, the phrase and the chart follow.
    screen.rangePicker()->segments()[0]->click();
    EXPECT_EQ(screen.range(), PartRange::day);
    const long long day = screen.minutes().normal + screen.minutes().warning + screen.minutes().critical;
    // One minute of slack, because the range hangs on the real clock and need not end on a whole
    // minute.
    EXPECT_GE(day, 1439);
    EXPECT_LE(day, 1440);
    EXPECT_FALSE(screen.chart()->showsEmptyNote());
}

TEST(MemoryScreen, WithoutHistoryItHasOnlyJustStartedWatching)
{
    testing::TemporaryFolder folder;
    auto fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path());
    ASSERT_TRUE(fixture);
    AppModel& model = fixture->model();
    // Sorting starts as the opposite of what the button must set, so the last two checks can't
    // pass on defaults.
    model.setSortColumn(SortColumn::name);
    model.setSortAscending(true);
    MemoryScreen screen(model);
    EXPECT_EQ(screen.header()->content().title, "Memory is getting tight right now.");
    EXPECT_TRUE(screen.chart()->showsEmptyNote());
    EXPECT_EQ(screen.tightValue()->text(), "Never");

    // "All Apps" opens the Apps screen sorted by memory, largest first.
    for (QAbstractButton* button : screen.findChildren<QAbstractButton*>())
        if (button->accessibleName() == "All Apps" || button->text() == "All Apps")
            button->click();
    EXPECT_EQ(model.screen(), Screen::apps);
    EXPECT_EQ(model.sortColumn(), SortColumn::memory);
    EXPECT_FALSE(model.sortAscending());
}

} // namespace
} // namespace quorvel
