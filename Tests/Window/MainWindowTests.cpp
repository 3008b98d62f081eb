// The main window on a fixture model: the content switch for every screen, the panels and their backdrop,
// the toast, onboarding sizes, and the sidebar's spoken labels.

#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Onboarding/HelperLinkState.hpp"
#include "QuorvelApp/Window/MainWindow.hpp"
#include "QuorvelApp/Window/Sidebar.hpp"
#include "QuorvelApp/Window/SidebarItem.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>

namespace quorvel {
namespace {

// The session of quitting Firefox, with no process, bundle or finding of its own.
FixSession firefoxFix()
{
    return {Uuid::random(), FixWatch("app:firefox", {}, 0), "Firefox", "", std::nullopt, std::nullopt,
            std::nullopt, ""};
}

// The window keeps references to the model, the helper and the settings, so it is declared last
// and destroyed first. The folder comes before the fixture, which is built on its path.
class Window : public ::testing::Test {
protected:
    Window() : fixture(json::Value::object(), folder.path())
    {
        // Onboarding is ended before the window is made, so each test starts in the main layout.
        fixture.model().setOnboarding(std::nullopt);
        window = std::make_unique<MainWindow>(fixture.model(), helper, fixture.settings());
    }
    // Widgets handed to deleteLater go only when their event is delivered, and no event loop runs
    // in these tests. This delivers those events at once, and nothing else.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testing::TemporaryFolder folder;
    AppModelFixture fixture;
    FixedHelperLinkStatus helper;
    std::unique_ptr<MainWindow> window;
};

TEST_F(Window, EveryScreenBuildsItsOwnContent)
{
    AppModel& model = fixture.model();
    // Counts on the values of Screen running from 0 to 16 without gaps. The number has to change
    // with the enum, or a new screen is not tested.
    for (int i = 0; i < 17; ++i) {
        const Screen screen = static_cast<Screen>(i);
        QWidget* before = window->content();
        model.setScreen(screen);
        // The first screen is left out because the model may already be on it, and then nothing
        // needs to be rebuilt.
        if (i > 0) {
            EXPECT_NE(window->content(), before) << "built anew";
        }
        // The content names its screen in a property, which shows that the right one was built and
        // not just a new one.
        EXPECT_EQ(window->content()->property("screen").toString().toStdString(), rawValue(screen));
    }
    EXPECT_EQ(window->sidebar()->width(), 236);
    EXPECT_EQ(window->minimumSize(), QSize(1000, 680));
    EXPECT_EQ(window->objectName(), "main");
}

TEST_F(Window, ReportClosesOnTheBackdropTheFixPanelDoesNotAndTheToastIsOnTop)
{
    AppModel& model = fixture.model();
    // Gives the click at (5, 800) a place inside the window, in the lower left corner and away
    // from the panels.
    window->resize(1280, 820);
    model.setShowReport(true);
    ASSERT_NE(window->reportOverlay(), nullptr);

    FixSession session = firefoxFix();
    model.setFix(session);
    ASSERT_NE(window->fixOverlay(), nullptr);
    model.showToast("Copied");
    // Qt keeps child widgets in stacking order, the topmost last, so a higher index means further
    // to the front. The list is a reference and follows changes.
    const QObjectList& children = window->children();
    const auto index = [&](QObject* child) { return children.indexOf(child); };
    EXPECT_LT(index(window->reportOverlay()), index(window->fixOverlay())) << "the fix panel above the report";
    EXPECT_LT(index(window->fixOverlay()), index(window->toast())) << "the toast above both";
    // The window is not shown in this test, so isVisible would be false. isVisibleTo tells whether
    // the toast would be seen once the window is.
    EXPECT_TRUE(window->toast()->isVisibleTo(window.get()));
    EXPECT_EQ(window->toast()->text(), "Copied");

    QMouseEvent corner(QEvent::MouseButtonPress, QPointF(5, 800), QPointF(5, 800), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    // Sent straight to the overlay, so the panel's own handling is tested and not which widget
    // lies under the pointer.
    QCoreApplication::sendEvent(window->fixOverlay(), &corner);
    EXPECT_TRUE(model.fix().has_value()) << "the fix panel's backdrop does nothing";
    // The fix panel is closed and deleted first, so that the same click can be tried on the report
    // alone.
    model.setFix(std::nullopt);
    settle();
    QCoreApplication::sendEvent(window->reportOverlay(), &corner);
    EXPECT_FALSE(model.showReport()) << "a click on the dim area closes the report";
    settle();
    EXPECT_EQ(window->reportOverlay(), nullptr);
}

TEST_F(Window, TheTopStripMovesTheWindowOnlyWhileTheButtonIsDown)
{
    window->resize(1280, 820);
    window->move(100, 100);
    window->show();
    const QPoint start = window->pos();
    // Points are given relative to the window, and the global ones are worked out from where it
    // stands at that moment. After a move the same local point therefore means another place on
    // the screen.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(local), QPointF(window->mapToGlobal(local)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    // A click with no pause, then the pointer wanders off: nothing follows it.
    send(QEvent::MouseButtonPress, {600, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {600, 20}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, {700, 300}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), start);

    // Held and dragged, it follows; let go, it stays where it was let go.
    send(QEvent::MouseButtonPress, {600, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {640, 50}, Qt::NoButton, Qt::LeftButton);
    // The window moves by as much as the pointer: from (600, 20) to (640, 50) is 40 across and 30
    // down.
    EXPECT_EQ(window->pos(), start + QPoint(40, 30));
    const QPoint dropped = window->pos();
    // The window has moved along with the pointer, so the pointer is back at (600, 20) inside it.
    // From (100, 100), press and drag lead to (740, 150) on the screen, and so does this point in
    // a window at (140, 130).
    send(QEvent::MouseButtonRelease, {600, 20}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), dropped);

    // A release lost to another window ends the move at the next motion without the button.
    send(QEvent::MouseButtonPress, {600, 20}, Qt::LeftButton, Qt::LeftButton);
    // No release is sent before this motion. The missing button in the event is the only sign that
    // the drag is over.
    send(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), dropped);
    // A press below the strip never moves the window.
    send(QEvent::MouseButtonPress, {600, 400}, Qt::LeftButton, Qt::LeftButton);
    // The button is held this time, so only the place of the press can keep the window still.
    send(QEvent::MouseMove, {700, 500}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), dropped);
}

TEST_F(Window, ToastFollowsTheModel)
{
    AppModel& model = fixture.model();
    // Both toasts are set without an event loop between them, so the second meets the first while
    // it is still coming in.
    model.showToast("First");
    model.showToast("Second");
    EXPECT_EQ(window->toast()->text(), "Second") << "a new toast replaces the old at once";
}

TEST_F(Window, ToastSlidesUpFromTheBottomEdgeAndBackDown)
{
    AppModel& model = fixture.model();
    window->resize(1280, 820);
    Toast* toast = window->toast();
    // The test sets this animation's time by hand and does not wait, so the places in between can
    // be checked exactly.
    QVariantAnimation& slide = toast->transition();
    // The resting place: the window's height less the margin and the toast's own height.
    const int settledTop = 820 - Toast::bottomMargin - Toast::height;

    model.showToast("Copied");
    EXPECT_EQ(toast->geometry().top(), 820) << "starts just below the bottom edge";
    EXPECT_EQ(toast->progress(), 0);
    // Half the time has passed, but the slide slows towards its end, so more than half of the way
    // is done.
    slide.setCurrentTime(Toast::transitionMilliseconds / 2);
    EXPECT_GT(toast->progress(), 0.5) << "ease-out: more than half-way at half time";
    EXPECT_LT(toast->progress(), 1);
    EXPECT_GT(toast->geometry().top(), settledTop);
    EXPECT_LT(toast->geometry().top(), 820);
    slide.setCurrentTime(Toast::transitionMilliseconds);
    EXPECT_EQ(toast->geometry().top(), settledTop);
    EXPECT_EQ(toast->geometry().height(), Toast::height);
    EXPECT_EQ(toast->progress(), 1);

    model.showToast("Saved");
    EXPECT_EQ(toast->text(), "Saved");
    // The toast is already in place, so only its text changes. The geometry must not jump back to
    // the edge.
    EXPECT_EQ(slide.state(), QAbstractAnimation::Stopped) << "a replacement does not slide";

    toast->dismiss(); // what the window does when the model clears its toast
    EXPECT_TRUE(toast->isLeaving());
    EXPECT_TRUE(toast->isVisibleTo(window.get())) << "still there while it slides out";
    EXPECT_EQ(toast->text(), "Saved") << "keeps its text while it goes";
    // The slide's own duration is used and not the constant, since a slide that turns back is
    // shorter.
    slide.setCurrentTime(slide.duration());
    EXPECT_FALSE(toast->isVisibleTo(window.get()));
    EXPECT_EQ(toast->geometry().top(), 820);

    model.showToast("Once more");
    slide.setCurrentTime(Toast::transitionMilliseconds / 3);
    toast->dismiss(); // what the window does when the model clears its toast
    // The turn happens a third of the way through the time. The slide out must start from this
    // progress and not from the resting place.
    const double turnedAt = toast->progress();
    EXPECT_LT(slide.duration(), Toast::transitionMilliseconds) << "turning back covers only the way come";
    model.showToast("Back again");
    EXPECT_FALSE(toast->isLeaving());
    // Turning round again keeps the position too, so the toast does not jump when messages come
    // and go quickly.
    EXPECT_EQ(toast->progress(), turnedAt) << "comes back from where it was";
    slide.setCurrentTime(slide.duration());
    EXPECT_TRUE(toast->isVisibleTo(window.get()));
    EXPECT_EQ(toast->text(), "Back again");
}

TEST_F(Window, PanelsFadeOutTakingNoClicksAndAreGoneAfterwards)
{
    AppModel& model = fixture.model();
    window->resize(1280, 820);
    // Brings a panel's fade to its end without waiting. It returns nothing because ASSERT_NE needs
    // a void function.
    const auto finishFade = [](QWidget* overlay) {
        auto* fade = overlay->findChild<QPropertyAnimation*>();
        ASSERT_NE(fade, nullptr);
        fade->setCurrentTime(fade->duration());
    };
    model.setShowReport(true);
    // A QPointer turns null when its widget is deleted, which is how the test tells a panel that
    // is fading from one that is gone.
    QPointer<QWidget> leaving = window->reportOverlay();
    // The fade-in has to be complete before the panel is closed. A panel closed before it begins
    // is removed at once, as the end of this test shows.
    finishFade(leaving);
    settle();
    model.setShowReport(false);
    EXPECT_EQ(window->reportOverlay(), nullptr) << "the window is done with it at once";
    ASSERT_FALSE(leaving.isNull()) << "it stays while it fades";
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (QWidget* child : leaving->findChildren<QWidget*>())
        EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* fade = leaving->findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    // The end value of 0 shows that this is the fade-out and not the fade-in found before.
    EXPECT_EQ(fade->endValue().toDouble(), 0.0);
    EXPECT_EQ(fade->duration(), 200);
    // Reaching the end only marks the panel for deletion. The settle() after it carries that out.
    fade->setCurrentTime(fade->duration());
    settle();
    EXPECT_TRUE(leaving.isNull());

    FixSession session = firefoxFix();
    model.setFix(session);
    // finishFade is left out here on purpose, so the panel is closed while it is still at the
    // start of its fade-in.
    leaving = window->fixOverlay();
    model.setFix(std::nullopt);
    settle();
    EXPECT_TRUE(leaving.isNull()) << "closed before its fade-in had begun: nothing to fade, gone at once";
}

TEST_F(Window, OnboardingHidesThePanelsAndPinsThePageSize)
{
    AppModel& model = fixture.model();
    // The report is asked for before onboarding and never taken back, so the model still wants it
    // when onboarding ends and the window brings it up again by itself.
    model.setShowReport(true);
    model.setOnboarding(OnboardingPage::firstLook);
    settle();
    EXPECT_EQ(window->reportOverlay(), nullptr) << "never during onboarding";
    EXPECT_NE(window->onboarding(), nullptr);
    EXPECT_EQ(window->layout(), WindowLayout::fixed({760, 610}));
    EXPECT_EQ(window->size(), QSize(760, 610));
    // Equal limits are what keep the person from resizing the window while a page is shown.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    model.setOnboarding(std::nullopt);
    settle();
    EXPECT_EQ(window->onboarding(), nullptr);
    EXPECT_NE(window->reportOverlay(), nullptr) << "appears as soon as onboarding ends";
    // The limits have to be loosened again, or the main window would stay at the page's size.
    EXPECT_EQ(window->minimumSize(), QSize(1000, 680));
}

TEST_F(Window, SidebarSelectsAndSpeaks)
{
    AppModel& model = fixture.model();
    // A click goes to the model first, and the row lights up because the model's screen changed,
    // so both ends are checked.
    window->sidebar()->item(Screen::cpu)->click();
    EXPECT_EQ(model.screen(), Screen::cpu);
    EXPECT_TRUE(window->sidebar()->item(Screen::cpu)->isOn());
    window->sidebar()->askPill()->click();
    EXPECT_EQ(model.screen(), Screen::ask);
    EXPECT_TRUE(window->sidebar()->askPill()->isOn());
    // The row has to let go when the pill takes over, since both follow the one screen in the
    // model.
    EXPECT_FALSE(window->sidebar()->item(Screen::cpu)->isOn()) << "no row is selected on the Ask screen";

    using Accessory = SidebarAccessory;
    // A dot is only a colour, so it is spoken as words for its tone. A badge or value is read out
    // after the name, and with no accessory the name stands alone, without a comma.
    EXPECT_EQ(SidebarItem::accessibilityLabel(Screen::overview, Accessory::dot(Tone::warn)), "Overview, Needs a look");
    EXPECT_EQ(SidebarItem::accessibilityLabel(Screen::overview, Accessory::dot(Tone::ok)), "Overview, All good");
    EXPECT_EQ(SidebarItem::accessibilityLabel(Screen::overview, Accessory::dot(Tone::bad)), "Overview, Act now");
    EXPECT_EQ(SidebarItem::accessibilityLabel(Screen::alerts, Accessory::badge(3)), "Alerts, 3");
    EXPECT_EQ(SidebarItem::accessibilityLabel(Screen::cpu, Accessory::value("62%")), "CPU, 62%");
    EXPECT_EQ(SidebarItem::accessibilityLabel(Screen::history, Accessory::none()), "History");
}

} // namespace
} // namespace quorvel
