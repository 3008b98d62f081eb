/*
 * Puts an alert in a small top-level window and takes it away again after a time, a click or a
 * call. Showing picks a screen, clears the previous banner, builds a panel around a view and
 * animates it in while the hide timer runs. The view's callbacks and the timer all end in
 * dismiss(), which forgets the panel first and lets it fade and delete itself. Callbacks reach the
 * banner only through a weak pointer to self_, because a panel or a timer action may outlive it.
 */
#include "QuorvelApp/Alerts/NotchBanner.hpp"

#include "QuorvelApp/Alerts/NotchBannerView.hpp"
#include "QuorvelApp/Model/AppModel.hpp"

#include <QAccessible>
#include <QGuiApplication>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

NotchBanner::NotchBanner() : NotchBanner(systemScreens, std::make_unique<QtHideTimer>()) {}

NotchBanner::NotchBanner(ScreenList screens, std::unique_ptr<HideTimer> timer)
    : screens_(std::move(screens)), timer_(std::move(timer)), self_(std::make_shared<NotchBanner*>(this))
{
}

NotchBanner::~NotchBanner()
{
    *self_ = nullptr;
    // The holder is nulled before this, so a callback that still has it locked sees a null banner
    // as well.
    timer_->cancel();
    // Deletes at once instead of closing, since a deletion on close waits for the event loop. A
    // panel already fading out is no longer in panel_ and finishes by itself.
    delete panel_.data();
}

NotchBanner& NotchBanner::shared()
{
    // Allocated and never deleted, so no static destructor touches widgets after the application
    // object is gone.
    static NotchBanner* banner = new NotchBanner();
    return *banner;
}

std::vector<BannerScreen> NotchBanner::systemScreens()
{
    std::vector<BannerScreen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry()), 0, screen == primary});
    return screens;
}

void NotchBanner::show(const AlertEvent& event, AppModel& model)
{
    // The banner can stay up longer than the model lives; the action then does nothing.
    QPointer<AppModel> guard(&model);
    show(event, [guard](const AlertEvent& acted) {
        if (guard)
            guard->act(acted);
    });
}

void NotchBanner::show(const AlertEvent& event, std::function<void(const AlertEvent&)> act)
{
    // Checked before anything is dismissed: without a screen the new alert is dropped and a banner
    // already up stays.
    const std::optional<BannerScreen> screen = BannerGeometry::bannerScreen(screens_());
    if (!screen)
        return;
    // Must come before the two assignments below, because it resets both. Closing without a fade
    // keeps the old and new panels from overlapping.
    dismiss(false);
    showing_ = event;
    placement_ = BannerGeometry::placement(*screen);

    auto* panel = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    panel->setObjectName(QStringLiteral("banner"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    // Closing is all that is needed to free the panel with its layout, view and animations.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    std::weak_ptr<NotchBanner*> weak = self_;
    NotchBannerView::Actions actions;
    // The event is captured by value because dismiss() clears showing_ before act runs. The action
    // still runs when the banner itself is gone.
    actions.onAction = [weak, event, act] {
        if (auto self = weak.lock(); self && *self)
            (*self)->dismiss(true);
        if (act)
            act(event);
    };
    actions.onLater = [weak] {
        if (auto self = weak.lock(); self && *self)
            (*self)->dismiss(true);
    };
    actions.onHover = [weak](bool inside) {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        // Resting on the banner stops the countdown for good; leaving starts a fresh 4 seconds,
        // whatever was left of the first 8.
        if (inside)
            (*self)->timer_->cancel();
        else
            (*self)->scheduleHide(afterHoverSeconds);
    };
    view_ = new NotchBannerView(event, placement_->topInset, placement_->attached, std::move(actions), panel);
    layout->addWidget(view_);
    const QRect frame = placement_->frame.toRect();
    panel->setFixedSize(frame.size());
    // Without a compositor the clear corners would show black; the mask keeps the shape either way.
    panel->setMask(QRegion(NotchBannerView::outline(QRectF(QPointF(0, 0), frame.size()), placement_->attached)
                               .toFillPolygon()
                               .toPolygon()));
    // The animations below set no start values, so they begin from the opacity and position given
    // here. With the frame's top at 40, the panel starts at 26 and slides down to 40.
    panel->setWindowOpacity(0);
    panel->move(frame.topLeft() - QPoint(0, static_cast<int>(BannerGeometry::slideDistance)));
    panel->show();
    panel_ = panel;

    auto* group = new QParallelAnimationGroup(panel);
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", group);
    fade->setDuration(fadeInMilliseconds);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    auto* slide = new QPropertyAnimation(panel, "pos", group);
    slide->setDuration(fadeInMilliseconds);
    slide->setEndValue(frame.topLeft());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    group->start(QAbstractAnimation::DeleteWhenStopped);

    scheduleHide(shownSeconds);

    // Qt 6.4 has no announcement API: an alert event on the banner makes screen readers speak its name.
    view_->setAccessibleDescription(QString::fromStdString(event.title + ". " + event.detail));
    QAccessibleEvent alert(view_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// All state is cleared before the fade starts, so shownEvent() is empty at once and a new banner
// can be shown while the old panel is still fading. Calling it with nothing on screen only cancels
// the timer and clears the state again.
void NotchBanner::dismiss(bool animated)
{
    timer_->cancel();
    showing_.reset();
    placement_.reset();
    view_ = nullptr;
    QWidget* panel = panel_.data();
    panel_.clear();
    if (panel == nullptr)
        return;
    if (!animated) {
        panel->close();
        return;
    }
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(fadeOutMilliseconds);
    fade->setEndValue(0.0);
    // The fade is a child of the panel, so if the panel goes early the fade goes with it.
    QObject::connect(fade, &QPropertyAnimation::finished, panel, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Starting replaces a pending hide, so at most one is waiting.
void NotchBanner::scheduleHide(double seconds)
{
    std::weak_ptr<NotchBanner*> weak = self_;
    timer_->start(seconds, [weak] {
        if (auto self = weak.lock(); self && *self)
            (*self)->dismiss(true);
    });
}

} // namespace quorvel
