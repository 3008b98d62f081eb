/*
 * Slides one panel at a time in and out by moving a single progress value between 0 and 1. Both
 * present() and dismiss() end in slideTo(), which runs the animation or jumps straight to the
 * target. Each step goes through place(), which turns progress into position and opacity. At the
 * end finished() reads leaving_ to choose between deleting the panel and settling it in place.
 */
#include "QuorvelApp/Screens/Apps/SidePanelSlot.hpp"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace quorvel {

SidePanelSlot::SidePanelSlot(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this))
{
    setFixedWidth(panelWidth);
    hide();
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        place();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { finished(); });
}

void SidePanelSlot::present(QWidget* panel, bool animated)
{
    // Stopping midway emits no finished signal, so the old slide's ending cannot run against the
    // new panel.
    animation_->stop();
    if (panel_ != nullptr)
        delete panel_.data();
    leaving_ = false;
    panel_ = panel;
    panel->setParent(this);
    opacity_ = new QGraphicsOpacityEffect(panel);
    panel->setGraphicsEffect(opacity_);
    progress_ = 0;
    show();
    place();
    panel->show();
    slideTo(1, animated);
}

void SidePanelSlot::dismiss(bool animated)
{
    if (panel_ == nullptr || leaving_)
        return;
    leaving_ = true;
    // A panel at rest has lost its effect in finished() and needs a new one to fade; one still
    // arriving keeps its own.
    if (opacity_ == nullptr) {
        opacity_ = new QGraphicsOpacityEffect(panel_);
        panel_->setGraphicsEffect(opacity_);
    }
    slideTo(0, animated);
}

bool SidePanelSlot::isSliding() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void SidePanelSlot::slideTo(double target, bool animated)
{
    animation_->stop();
    target_ = target;
    if (!animated) {
        progress_ = target;
        place();
        finished();
        return;
    }
    animation_->setDuration(slideMilliseconds);
    // Starting from the current progress lets a dismissal at 0.4 run back from there without a
    // jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

// At progress 0.25 in a slot 344 wide, the panel stands 258 to the right at a quarter opacity.
void SidePanelSlot::place()
{
    // The QPointer turns null when the panel is destroyed elsewhere. Its effect goes with it, so
    // opacity_ must not be touched then.
    if (panel_ == nullptr)
        return;
    // Moved towards the trailing edge by what is still to come, and as transparent.
    const int offset = static_cast<int>((1 - progress_) * width());
    panel_->setGeometry(offset, 0, width(), height());
    if (opacity_ != nullptr)
        opacity_->setOpacity(progress_);
}

void SidePanelSlot::finished()
{
    progress_ = target_;
    place();
    if (leaving_) {
        delete panel_.data();
        panel_ = nullptr;
        opacity_ = nullptr;
        leaving_ = false;
        hide();
        return;
    }
    // In place: drop the effect, which would otherwise repaint the whole panel through an offscreen image.
    if (panel_ != nullptr && progress_ >= 1) {
        // Removing the effect also deletes it, so the plain pointer has to be cleared too.
        panel_->setGraphicsEffect(nullptr);
        opacity_ = nullptr;
    }
}

void SidePanelSlot::resizeEvent(QResizeEvent*)
{
    place();
}

} // namespace quorvel
