/*
 * Draws a capsule button whose size is fixed from its title, and takes presses only inside the
 * same capsule it paints.
 */
#include "QuorvelApp/Alerts/BannerButton.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"

#include <QPainter>

#include <cmath>

namespace quorvel {

BannerButton::BannerButton(const QString& title, bool primary, QWidget* parent)
    : QAbstractButton(parent), primary_(primary)
{
    setText(title);
    setFont(systemFont(13, FontWeight::medium));
    setCursor(Qt::PointingHandCursor);
    // sizeHint() measures the text in the current font, so both must be set before this.
    setFixedSize(sizeHint());
    setAccessibleName(title);
}

QSize BannerButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The 24 leaves 12 pixels at each end. Rounding up keeps the text whole: a width of 40.3 gives
    // 65.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24)), 28};
}

void BannerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.75 : 1.0);
    const QColor fill = primary_ ? QColor(10, 132, 255) : QColor(255, 255, 255, 41);
    painter.fillPath(shapes::capsule(QRectF(rect())), fill);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

bool BannerButton::hitButton(const QPoint& position) const
{
    // The corners outside the round ends do not press the button.
    return shapes::capsule(QRectF(rect())).contains(QPointF(position));
}

} // namespace quorvel
