#include "QuorvelApp/Screens/History/HistoryScreen.hpp"

#include "AppModel/ModelHarness.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Screens/History/HistoryChart.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;

template <class Widget> std::vector<Widget*> all(const QWidget& screen)
{
    std::vector<Widget*> found;
    for (QWidget* child : screen.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isVisibleTo(&screen))
            found.push_back(widget);
    return found;
}

bool shows(const QWidget& screen, const std::string& text)
{
    for (const TextLabel* label : all<TextLabel>(screen))
        if (label->text().toStdString() == text)
            return true;
    return false;
}

void settle(ModelHarness& harness)
{
    harness.main.runPending();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HistoryScreen, WithoutHistoryItKeepsReading)
{
    ModelHarness harness;
    harness.build();
    HistoryScreen screen(*harness.model);
    settle(harness);
    EXPECT_FALSE(screen.view());
    EXPECT_EQ(screen.applied(), 0);
}

TEST(HistoryScreen, ASupersededBuildIsDroppedAndTheNewestShown)
{
    ModelHarness harness;
    harness.historyOpens = true;
    harness.build();
    ASSERT_TRUE(harness.model->history());
    HistoryScreen screen(*harness.model);
    // The CPU build has run; its result waits on the main thread when the measure changes.
    screen.setMetric(HistoryMetric::memory);
    settle(harness);
    ASSERT_TRUE(screen.view());
    EXPECT_EQ(screen.applied(), 1);
    EXPECT_EQ(screen.view()->metric, HistoryMetric::memory);
    EXPECT_TRUE(shows(screen, "This Mac"));
    EXPECT_FALSE(shows(screen, "All apps"));
    // An empty store: the empty texts of the headline, the list and the top apps.
    EXPECT_TRUE(shows(screen, "History starts now."));
    EXPECT_TRUE(shows(screen, "Nothing stood out in 4 days."));
    EXPECT_TRUE(shows(screen, "No app has used a minute of CPU yet."));
    ASSERT_EQ(all<HistoryChart>(screen).size(), 1u);

    // The same key does not build again; the minute tick does, keeping the model on screen meanwhile.
    screen.setMetric(HistoryMetric::memory);
    settle(harness);
    EXPECT_EQ(screen.applied(), 1);
    screen.setRange(HistoryView::Range::year);
    settle(harness);
    EXPECT_EQ(screen.applied(), 2);
    EXPECT_TRUE(shows(screen, "Nothing stood out in a year."));
}

TEST(HistoryScreen, ReadsAgainOnceAMinute)
{
    ModelHarness harness;
    harness.historyOpens = true;
    AppModel& model = harness.build();
    model.setWindowVisible(true);
    HistoryScreen screen(model);
    settle(harness);
    const int applied = screen.applied();
    ASSERT_GE(applied, 1);
    // Passes within the minute read nothing; the first pass of the next minute reads again.
    harness.deliver(testing::updateAt(harness.clock));
    harness.clock.advance(59);
    harness.deliver(testing::updateAt(harness.clock));
    settle(harness);
    EXPECT_EQ(screen.applied(), applied);
    harness.clock.advance(1);
    harness.deliver(testing::updateAt(harness.clock));
    settle(harness);
    EXPECT_EQ(screen.applied(), applied + 1);
}

} // namespace
} // namespace quorvel
