/*
 * Draws a button as bare text whose fixed size comes from its own title and font. A press shows
 * through the opacity used in painting, and the colour is looked up on each paint, so a change of
 * appearance leaves no stale colour behind.
 */
#include "QuorvelApp/Design/LinkButton.hpp"

#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

LinkButton::LinkButton(const QString& title, double size, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(systemFont(size, FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so a fractional width is not cut: an advance of 41.2 gives 42.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(metrics.height()))};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(buttons::linkOpacity(isDown()));
    painter.setFont(font());
    painter.setPen(Theme::blueText.in(appearanceOf(this)));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quorvel
