/*
 * Draws the switch by hand on top of QAbstractButton, which supplies the checked state, clicks and
 * keyboard handling. Each paint reads the enabled and checked states afresh, so no visual state is
 * stored besides the tint.
 */
#include "QuorvelApp/Design/ToggleSwitch.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>

namespace quorvel {

ToggleSwitch::ToggleSwitch(DynamicColor tint, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), tint_(tint)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
}

QSize ToggleSwitch::sizeHint() const
{
    return {trackWidth, trackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF track(0, 0, trackWidth, trackHeight);
    painter.fillPath(shapes::capsule(track), isChecked() ? tint_.in(appearance) : Theme::fill.in(appearance));
    const double knob = trackHeight - 4;
    // The knob keeps 2 pixels of track around it: it is 22 - 4 = 18 wide, so x is 38 - 2 - 18 = 18
    // when on and 2 when off.
    const double x = isChecked() ? trackWidth - 2 - knob : 2;
    const QRectF knobRect(x, 2, knob, knob);
    // The shadow goes first so that the white knob covers all but its edge.
    shapes::drawShadow(painter, shapes::capsule(knobRect), QColor(0, 0, 0, 50), 2, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

} // namespace quorvel
