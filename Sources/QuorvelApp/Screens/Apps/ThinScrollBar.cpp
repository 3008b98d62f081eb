/*
 * Paints only the thumb, at the place the current style computes for it, and leaves input handling
 * to QScrollBar.
 */
#include "QuorvelApp/Screens/Apps/ThinScrollBar.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>
#include <QStyleOptionSlider>

namespace quorvel {

ThinScrollBar::ThinScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
{
    // The bar does not fill its whole area, so Qt must paint what lies behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize ThinScrollBar::sizeHint() const
{
    return {barWidth, QScrollBar::sizeHint().height()};
}

void ThinScrollBar::paintEvent(QPaintEvent*)
{
    // An empty range means there is nothing to scroll, so no thumb appears.
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A slider as wide as the 10-pixel bar leaves a thumb 5 pixels wide, centred.
    const QRectF thumb = QRectF(slider).adjusted(2.5, 1, -2.5, -1);
    QColor colour = Theme::label3.in(appearanceOf(this));
    colour.setAlphaF(isSliderDown() ? 0.8 : 0.5);
    painter.fillPath(shapes::capsule(thumb), colour);
}

} // namespace quorvel
