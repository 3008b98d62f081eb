#include "QuorvelApp/Screens/Cpu/CPUScreen.hpp"
#include "Support/TestPaths.hpp"

#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Cpu/CoreBarsView.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>
#include <ctime>

namespace quorvel {
namespace {

class CPUScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::AskHistoryShape shape;
        shape.now = double(std::time(nullptr));
        shape.yesterday = std::floor(shape.now / 86400) * 86400 - 86400;
        shape.installed = shape.now - 3 * 86400;
        shape.days = 2;
        // The fixture's busiest app that is not the system's own row records as the generator's first app.
        ASSERT_TRUE(testing::writeAskHistoryFile(folder.path("history.sqlite"), shape));
        fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path(),
                                        folder.path("history.sqlite"));
        ASSERT_TRUE(fixture);
    }

    testing::TemporaryFolder folder;
    std::unique_ptr<AppModelFixture> fixture;
};

TEST_F(CPUScreenTest, ShowsTheSnapshotAndChartsTheHourFromHistory)
{
    CPUScreen screen(fixture->model());
    EXPECT_EQ(screen.header()->content().title, "Your Mac is busy, mostly because of Firefox ESR.");
    EXPECT_EQ(screen.header()->content().status, "Busy");
    // The fixture machine splits 12 cores into 8 efficiency and 4 performance threads.
    EXPECT_EQ(screen.coreBars()->bars().efficiency.size(), 8u);
    EXPECT_EQ(screen.coreBars()->bars().first.front(), 97);
    ASSERT_EQ(screen.appRows().size(), 3u);
    EXPECT_EQ(screen.appRows()[0]->valueLabel()->text(), QStringLiteral("47%"));

    // The whole machine's last hour, one point a minute; the top app has no history in this file.
    EXPECT_GE(screen.total().size(), 58u);
    EXPECT_TRUE(screen.featured().empty());
    EXPECT_FALSE(screen.chart()->showsEmptyText());

    // The last 24 hours in 15-minute buckets.
    screen.rangePicker()->segments()[1]->click();
    EXPECT_EQ(screen.range(), PartRange::day);
    EXPECT_GE(screen.total().size(), 96u);
    EXPECT_LE(screen.total().size(), 97u);

    // A row opens its group on the Apps screen.
    AppValueRow* row = screen.appRows()[1];
    row->resize(300, 46);
    const QPointF centre(150, 23);
    QMouseEvent press(QEvent::MouseButtonPress, centre, row->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, row->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(row, &press);
    QCoreApplication::sendEvent(row, &release);
    EXPECT_EQ(fixture->model().screen(), Screen::apps);
    ASSERT_TRUE(fixture->model().selection());
}

} // namespace
} // namespace quorvel
