/*
 * Sizes, hit-tests and paints a titled capsule, taking measures, colours and opacity from the
 * buttons functions so that layout and painting agree. Both painting and hit-testing build the
 * same capsule path from the widget's rectangle. The fill has a fast path that copies a kept
 * picture and a slow one that fills directly.
 */
#include "QuorvelApp/Design/CapsuleButton.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

CapsuleButton::CapsuleButton(const QString& title, CapsuleButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style)
{
    setText(title);
    setFont(systemFont(buttons::capsuleMetrics(style.size).fontSize, FontWeight::medium));
    setSizePolicy(style.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

QSize CapsuleButton::sizeHint() const
{
    const CapsuleMetrics metrics = buttons::capsuleMetrics(style_.size);
    const double label = QFontMetricsF(font()).horizontalAdvance(text());
    // For a regular button with a title 41.3 wide this is 42 + 2 * 14 = 70.
    const double width = std::ceil(label) + 2 * metrics.horizontalPadding;
    return {static_cast<int>(width), static_cast<int>(metrics.height)};
}

QSize CapsuleButton::minimumSizeHint() const
{
    // A full-width button may shrink to its two paddings, with the title elided; the others never
    // ask for less than their whole title.
    return style_.fullWidth
               ? QSize(static_cast<int>(2 * buttons::capsuleMetrics(style_.size).horizontalPadding),
                       sizeHint().height())
               : sizeHint();
}

bool CapsuleButton::hitButton(const QPoint& position) const
{
    // The corners outside the rounded ends belong to the widget but do not count as the button.
    return shapes::capsule(QRectF(rect())).contains(QPointF(position));
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const CapsuleColors colors = buttons::capsuleColors(style_.kind);
    const CapsuleMetrics metrics = buttons::capsuleMetrics(style_.size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(buttons::capsuleOpacity(isEnabled(), isDown()));
    const QColor fill = colors.fill.in(appearance);
    // The kept picture is made at full opacity and copied pixel for pixel, so a dimmed button or
    // one at a fractional device position is filled directly.
    if (painter.opacity() == 1 && shapes::sitsOnDevicePixels(painter, QPointF(0, 0))) {
        // A solid antialiased fill blends each pixel once: made on nothing and copied, it lays the same pixels.
        capsule_.paint(painter, size(), {static_cast<double>(fill.rgba())}, [&](QPainter& made) {
            made.setRenderHint(QPainter::Antialiasing);
            made.fillPath(shapes::capsule(QRectF(rect())), fill);
        });
    } else {
        painter.fillPath(shapes::capsule(QRectF(rect())), fill);
    }
    painter.setFont(font());
    painter.setPen(colors.title.in(appearance));
    const QRectF inner = QRectF(rect()).adjusted(metrics.horizontalPadding, 0, -metrics.horizontalPadding, 0);
    // The half pixel of slack keeps a rounding difference from eliding a title that just fits.
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, inner.width() + 0.5);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace quorvel
