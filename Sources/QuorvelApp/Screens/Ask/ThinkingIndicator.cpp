/*
 * Turns an arc over a faint ring: showing starts the timer, each tick advances the angle and asks
 * for a repaint, and hiding stops the timer but keeps the angle for the next showing.
 */
#include "QuorvelApp/Screens/Ask/ThinkingIndicator.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>
#include <QTimerEvent>

namespace quorvel {

namespace {
// A turn every 0.9 seconds in steps of 30 degrees.
constexpr int stepMilliseconds = 75;
constexpr int stepDegrees = 30;
} // namespace

ThinkingIndicator::ThinkingIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("progress"));
}

void ThinkingIndicator::showEvent(QShowEvent*)
{
    timer_.start(stepMilliseconds, this);
}

void ThinkingIndicator::hideEvent(QHideEvent*)
{
    timer_.stop();
}

void ThinkingIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId())
        return;
    // The remainder keeps the angle within 0 to 330: after 330 comes 0.
    angle_ = (angle_ + stepDegrees) % 360;
    update();
}

void ThinkingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    // Half of the 2-wide pen falls outside the ring, so an inset of 1.5 keeps the stroke inside
    // the widget.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(Theme::fill.in(appearance), 2));
    painter.drawEllipse(ring);
    // At angle 0 the arc starts at twelve o'clock and runs 100 degrees clockwise; at 90 it starts
    // at three o'clock.
    painter.setPen(QPen(Theme::label3.in(appearance), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock.
    painter.drawArc(ring, (90 - angle_) * 16, -100 * 16);
}

} // namespace quorvel
