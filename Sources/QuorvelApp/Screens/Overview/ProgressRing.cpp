#include "QuorvelApp/Screens/Overview/ProgressRing.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Overview/FixSheetContent.hpp"

#include <QPainter>

namespace quorvel {

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    // The ring repaints many times a second while it creeps; painting its own background keeps those frames
    // from redrawing the sheet and the overlay's shadow behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Watching"));
    animation_.setDuration(animationMilliseconds);
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        update();
    });
}

void ProgressRing::setProgress(double progress)
{
    const double next = FixSheetContent::shownProgress(target_, progress);
    if (!target_) {
        target_ = next;
        shown_ = next;
        update();
        return;
    }
    if (next == *target_)
        return;
    target_ = next;
    animation_.stop();
    animation_.setStartValue(shown_);
    animation_.setEndValue(next);
    animation_.start();
}

void ProgressRing::paint(QPainter& painter, Appearance appearance) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::pane.in(appearance));
    const double inset = lineWidth / 2;
    const QRectF circle(inset, inset, diameter - lineWidth, diameter - lineWidth);
    painter.setPen(QPen(Theme::fill.in(appearance), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    if (shown_ <= 0)
        return;
    painter.setPen(QPen(Theme::blue.in(appearance), lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degrees.
    painter.drawArc(circle, 90 * 16, -static_cast<int>(shown_ * 360 * 16));
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(this);
    if (!shapes::sitsOnDevicePixels(painter, QPointF(0, 0))) {
        paint(painter, appearance);
        return;
    }
    // The ring is opaque and changes only while it creeps: the screen below repaints with every publish, and
    // the ring's strokes (and the raster engine's hand-off of their blends to helper threads) cost more than
    // copying the ring as it was last drawn.
    kept_.paint(painter, size(), {shown_, static_cast<double>(appearance)},
                [&](QPainter& offscreen) { paint(offscreen, appearance); });
}

} // namespace quorvel
