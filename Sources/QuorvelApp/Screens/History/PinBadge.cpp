/*
 * Paints an incident's number as a badge through one free function, which the PinBadge widget
 * calls from its paint event and other painters can call directly. The widget fixes its own size
 * to the badge's and sets an accessible name, since the digits exist only as painted pixels.
 */
#include "QuorvelApp/Screens/History/PinBadge.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>

namespace quorvel {

void pinBadge::paint(QPainter& painter, QPointF centre, int number, bool ring, Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(centre.x() - size / 2, centre.y() - size / 2, size, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::blue.in(appearance));
    painter.drawEllipse(circle);
    if (ring) {
        QPen pen(Theme::pane.in(appearance), 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so insetting by half of 1.5 keeps the ring inside the
        // 20-point circle, covering radius 8.5 to 10.
        painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter.setFont(makeFont(FontStyle{11, FontWeight::semibold}));
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, QString::fromStdString(trf("%lld", number)));
    painter.restore();
}

PinBadge::PinBadge(int number, QWidget* parent) : QWidget(parent), number_(number)
{
    setFixedSize(static_cast<int>(pinBadge::size), static_cast<int>(pinBadge::size));
    setAccessibleName(QString::fromStdString(trf("Marker %lld", number)));
}

void PinBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    pinBadge::paint(painter, QRectF(rect()).center(), number_, false, appearanceOf(this));
}

} // namespace quorvel
