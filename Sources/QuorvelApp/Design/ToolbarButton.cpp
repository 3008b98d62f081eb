/*
 * Draws a header tool whose size and painting both rest on labelWidth(), so the two must keep the
 * same idea of what the label contains. sizeHint() passes that width to the shared toolbar
 * metrics, and paintEvent() centres a label of the same width. The title is kept as the button's
 * text even when only the symbol is drawn.
 */
#include "QuorvelApp/Design/ToolbarButton.hpp"

#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

ToolbarButton::ToolbarButton(std::string symbol, const QString& title, bool iconOnly, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), iconOnly_(iconOnly)
{
    setText(title);
    setAccessibleName(title);
    setFont(systemFont(buttons::toolbarFontSize, FontWeight::medium));
    // Layouts may not stretch the button, so it stays at sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With no title drawn, the tooltip is where a sighted user can read it.
    if (iconOnly)
        setToolTip(title);
}

double ToolbarButton::labelWidth() const
{
    if (iconOnly_)
        return toolbarButton::symbolFrame;
    const double title = QFontMetricsF(font()).horizontalAdvance(text());
    return symbol_.empty() ? title : toolbarButton::symbolFrame + toolbarButton::labelSpacing + title;
}

QSize ToolbarButton::sizeHint() const
{
    return {static_cast<int>(buttons::toolbarWidth(iconOnly_, labelWidth())),
            static_cast<int>(buttons::toolbarHeight)};
}

bool ToolbarButton::hitButton(const QPoint& position) const
{
    // Presses in the corners outside the capsule do not count, which matches the shape drawn while
    // the button is down.
    return shapes::capsule(QRectF(rect())).contains(QPointF(position));
}

void ToolbarButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tool with nothing to do ("Mark All as Read" with nothing unread) stays in place, faded.
    if (!isEnabled())
        painter.setOpacity(0.4);
    if (isDown())
        painter.fillPath(shapes::capsule(QRectF(rect())), Theme::fill.in(appearance));
    const QColor ink = Theme::label.in(appearance);
    const double width = labelWidth();
    // With a 60-wide title and a symbol the label is 16 + 5 + 60 = 81; in a button 101 wide it
    // starts at 10 and the title at 31.
    double x = (this->width() - width) / 2;
    const double midY = height() / 2.0;
    if (!symbol_.empty()) {
        const QRectF frame(x, midY - toolbarButton::symbolFrame / 2, toolbarButton::symbolFrame,
                           toolbarButton::symbolFrame);
        drawSymbol(painter, frame, symbol_, buttons::toolbarFontSize, FontWeight::medium, ink);
        x += toolbarButton::symbolFrame + toolbarButton::labelSpacing;
    }
    if (iconOnly_)
        return;
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(ink);
    // drawText() takes the baseline, so the ascent is added to the top of the vertically centred
    // line.
    painter.drawText(QPointF(x, midY - metrics.height() / 2 + metrics.ascent()), text());
}

} // namespace quorvel
