/*
 * Draws a small horizontal slider by hand and turns pointer and key input into a value from 0 to
 * 1. Mouse and key handlers meet in change(), which stores the value, repaints, tells
 * accessibility and then calls the listener. setValue() is the separate way in for values from
 * outside and stays silent. valueAt() and knobCentre() are inverses over the same travel, so the
 * knob lands under the pointer.
 */
#include "QuorvelApp/Screens/Sound/VolumeSlider.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double trackHeight = 4;
constexpr double keyStep = 0.05;

// std::clamp would pass NaN through, so non-finite input becomes 0 first. That includes positive
// infinity, which gives 0 and not 1.
double clamped(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

VolumeSlider::VolumeSlider(double value, DynamicColor tint, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), value_(clamped(value)), tint_(tint)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize VolumeSlider::sizeHint() const
{
    // The 4 extra points leave 2 above and 2 below the knob, just enough for the focus ring.
    return {170, knobSize + 4};
}

void VolumeSlider::setValue(double value)
{
    if (held_)
        return;
    value = clamped(value);
    if (value == value_)
        return;
    value_ = value;
    update();
}

void VolumeSlider::setTint(DynamicColor tint)
{
    tint_ = tint;
    update();
}

double VolumeSlider::valueAt(double x) const
{
    const double span = width() - knobSize;
    // The knob's centre travels the width less one knob. At 170 wide the span is 152, so x = 85
    // gives (85 - 9) / 152 = 0.5. A widget no wider than the knob has no travel and gives 0.
    return span > 0 ? clamped((x - knobSize / 2.0) / span) : 0;
}

double VolumeSlider::knobCentre() const
{
    return knobSize / 2.0 + value_ * (width() - knobSize);
}

void VolumeSlider::change(double value)
{
    value = clamped(value);
    // Dragging on past an end clamps to the same value, so the listener isn't called again.
    if (value == value_)
        return;
    value_ = value;
    update();
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
    if (onChange_)
        onChange_(value_);
}

void VolumeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    held_ = true;
    change(valueAt(event->position().x()));
}

void VolumeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (held_)
        change(valueAt(event->position().x()));
}

void VolumeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        held_ = false;
}

void VolumeSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // Rounding to twentieths puts the result on a 5 % mark: from 0.42, down gives 0.37 and
        // then 0.35. Steps past either end are clamped in change().
        change(std::round((value_ - keyStep) * 20) / 20);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        change(std::round((value_ + keyStep) * 20) / 20);
        break;
    case Qt::Key_Home:
        change(0);
        break;
    case Qt::Key_End:
        change(1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void VolumeSlider::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    // The track reaches half its height beyond the knob's travel at both ends, so its round caps
    // are centred on the knob's end positions. At 170 wide it runs from 7 to 163.
    const QRectF track(knobSize / 2.0 - trackHeight / 2, middle - trackHeight / 2,
                       width() - knobSize + trackHeight, trackHeight);
    painter.fillPath(shapes::capsule(track), Theme::fill.in(appearance));
    const double centre = knobCentre();
    QRectF filled = track;
    filled.setRight(centre);
    painter.fillPath(shapes::capsule(filled), tint_.in(appearance));
    const QRectF knob(centre - knobSize / 2.0, middle - knobSize / 2.0, knobSize, knobSize);
    QPainterPath round;
    round.addEllipse(knob);
    shapes::drawShadow(painter, round, QColor(0, 0, 0, 70), 3, QPointF(0, 0.5));
    painter.fillPath(round, QColor(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    // Insetting by half the pen's width keeps the outline inside the knob's edge.
    painter.drawEllipse(knob.adjusted(0.25, 0.25, -0.25, -0.25));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::blue.in(appearance), 2));
        painter.drawEllipse(knob.adjusted(-1, -1, 1, 1));
    }
}

} // namespace quorvel
