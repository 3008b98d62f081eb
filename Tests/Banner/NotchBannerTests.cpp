// The banner's life on a fake timer: shown for 8 seconds, held while the pointer rests on it, gone 4
// seconds after it leaves; replaced at once by the next alert; its action hides it before acting.

#include "QuorvelApp/Alerts/BannerButton.hpp"
#include "QuorvelApp/Alerts/NotchBanner.hpp"
#include "QuorvelApp/Alerts/NotchBannerView.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>

namespace quorvel {
namespace {

// A timer on a clock the test moves.
class FakeHideTimer : public HideTimer {
public:
    double now = 0;
    // An absolute moment on the same clock as `now`, not a delay; empty while nothing is
    // scheduled.
    std::optional<double> due;
    std::function<void()> action;
    // The delays asked for, in order. cancel() leaves them alone, so a test can check them
    // afterwards.
    std::vector<double> requested;

    // A second start replaces the pending one, so at most one action is waiting.
    void start(double seconds, std::function<void()> work) override
    {
        requested.push_back(seconds);
        due = now + seconds;
        action = std::move(work);
    }
    void cancel() override
    {
        due.reset();
        action = nullptr;
    }
    bool isActive() const override { return due.has_value(); }
    void advanceTo(double moment)
    {
        now = moment;
        // The moment itself counts as due: an action set for 8 runs at 8, not at 7.9.
        if (due && *due <= now) {
            // The timer is emptied before the work runs, because the work may call start() again;
            // clearing afterwards would wipe out the new deadline.
            due.reset();
            auto work = std::move(action);
            action = nullptr;
            work();
        }
    }
};

AlertEvent alert(const std::string& title, std::optional<std::string> action = "Quit Firefox")
{
    AlertEvent event;
    event.title = title;
    event.detail = "It has used most of your Mac for 5 minutes.";
    event.actionTitle = std::move(action);
    return event;
}

// The banner owns the fake timer, and `timer` only watches it, so that pointer is good for as long
// as the banner lives. `banner` is declared last and therefore destroyed first, while the screens
// its callback reads still exist.
class Banner : public ::testing::Test {
protected:
    Banner()
    {
        auto fake = std::make_unique<FakeHideTimer>();
        timer = fake.get();
        // The callback returns the current list, so a test can change `screens` between two calls
        // of show().
        banner = std::make_unique<NotchBanner>([this] { return screens; }, std::move(fake));
    }

    std::vector<BannerScreen> screens{{QRectF(0, 0, 1920, 1080), QRectF(0, 28, 1920, 1052), 0, true}};
    FakeHideTimer* timer = nullptr;
    std::unique_ptr<NotchBanner> banner;
};

TEST_F(Banner, StaysEightSecondsAndHoldsWhileHovered)
{
    banner->show(alert("Firefox is using a lot of CPU"), nullptr);
    ASSERT_TRUE(banner->shownEvent());
    // Centred: half of 1920 less half of the width 422 gives 749, and 8 below the usable area's
    // top at 28 gives 36.
    EXPECT_EQ(banner->placement()->frame, QRectF(960 - 211, 36, 422, 66));
    EXPECT_EQ(timer->requested, std::vector<double>{8});

    timer->advanceTo(7);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(banner->view(), &enter);
    EXPECT_FALSE(timer->isActive()) << "the pointer on the banner holds it";
    // Well past the first deadline of 8, yet nothing fires, because entering cancelled it. Leaving
    // at 20 sets a new one at 20 + 4 = 24.
    timer->advanceTo(20);
    EXPECT_TRUE(banner->shownEvent());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(banner->view(), &leave);
    timer->advanceTo(23.9);
    EXPECT_TRUE(banner->shownEvent());
    timer->advanceTo(24);
    EXPECT_FALSE(banner->shownEvent()) << "gone 4 seconds after the pointer left";
}

TEST_F(Banner, ASecondAlertReplacesTheFirstAtOnceAndRestartsTheTimer)
{
    banner->show(alert("First"), nullptr);
    QWidget* first = banner->panel();
    timer->advanceTo(5);
    banner->show(alert("Second"), nullptr);
    EXPECT_EQ(banner->shownEvent()->title, "Second");
    EXPECT_NE(banner->panel(), first);
    // The replaced panel is still read here, so show() must not destroy it on the spot.
    EXPECT_FALSE(first->isVisible()) << "the first vanished without a fade";
    // The second alert came at 5, so its deadline is 5 + 8 = 13, and the first one's deadline of 8
    // has passed without effect.
    timer->advanceTo(12.9);
    EXPECT_TRUE(banner->shownEvent());
    timer->advanceTo(13);
    EXPECT_FALSE(banner->shownEvent());
}

TEST_F(Banner, ActionHidesFirstThenActs)
{
    std::vector<std::string> order;
    banner->show(alert("Firefox is using a lot of CPU"), [&](const AlertEvent& event) {
        order.push_back(banner->shownEvent() ? "acted while shown" : "acted after hiding");
        // The event must outlive the hiding: the banner no longer reports one, but the callback
        // still gets its title.
        order.push_back(event.title);
    });
    ASSERT_NE(banner->view()->actionButton(), nullptr);
    EXPECT_EQ(banner->view()->actionButton()->text(), "Quit Firefox");
    banner->view()->actionButton()->click();
    EXPECT_EQ(order, (std::vector<std::string>{"acted after hiding", "Firefox is using a lot of CPU"}));
}

TEST_F(Banner, WithoutAnActionOnlyLaterAndNoScreenShowsNothing)
{
    banner->show(alert("Memory is running low", std::nullopt), nullptr);
    EXPECT_EQ(banner->view()->actionButton(), nullptr);
    banner->view()->laterButton()->click();
    EXPECT_FALSE(banner->shownEvent());

    // Takes effect at the next show(), which asks for the screens again and finds none to use.
    screens.clear();
    banner->show(alert("Nowhere"), nullptr);
    EXPECT_FALSE(banner->shownEvent());
}

TEST_F(Banner, HangsFromAHousingOnAFakeScreen)
{
    screens = {{QRectF(0, 0, 2560, 1440), QRectF(0, 32, 2560, 1408), 0, true},
               {QRectF(2560, 0, 1512, 982), QRectF(2560, 38, 1512, 944), 38, false}};
    banner->show(alert("Hot"), nullptr);
    EXPECT_TRUE(banner->placement()->attached);
    // The panel covers the housing as well: 38 for the housing plus 66 for the banner's body, 104
    // in all.
    EXPECT_EQ(banner->panel()->height(), 38 + 66);
    screens.clear();
    EXPECT_EQ(banner->placement()->frame.x(), 2560 + 756 - 211) << "later screen changes do not move it";
}

} // namespace
} // namespace quorvel
