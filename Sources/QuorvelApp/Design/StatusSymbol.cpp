/*
 * Paints a fixed-size round badge whose colour and glyph both follow from one tone. The tone is
 * the only state of its own that changes after construction, so a new one needs a repaint but no
 * new layout.
 */
#include "QuorvelApp/Design/StatusSymbol.hpp"

#include "QuorvelApp/Design/DesignAccessibility.hpp"

#include "QuorvelApp/Design/Symbols.hpp"

#include <QPainter>

#include <cmath>

namespace quorvel {

StatusSymbol::StatusSymbol(Tone tone, double size, QWidget* parent)
    : QWidget(parent), tone_(tone), size_(size)
{
    setFixedSize(sizeHint());
    installDesignAccessibility();
}

void StatusSymbol::setTone(Tone tone)
{
    if (tone == tone_)
        return;
    tone_ = tone;
    update();
}

QSize StatusSymbol::sizeHint() const
{
    // Rounded up so a fractional diameter is not cut off: 15.5 gives a widget 16 wide, and
    // paintEvent centres the badge with 0.25 to spare on each side.
    const int edge = static_cast<int>(std::ceil(size_));
    return {edge, edge};
}

void StatusSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tones::markColor(tone_).in(appearanceOf(this)));
    painter.drawEllipse(badge);
    drawSymbol(painter, badge, tones::badgeSymbol(tone_), statusSymbol::glyphSize(size_), FontWeight::bold,
               Qt::white);
}

} // namespace quorvel
