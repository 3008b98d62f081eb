/*
 * Draws a coloured dot with a word after it through one free function, which the widget's
 * paintEvent calls with its own state. The size hint measures with the same font and spacing as
 * the painting, so the two must change together or words get elided at their natural width.
 */
#include "QuorvelApp/Design/StatusWord.hpp"

#include "QuorvelApp/Design/Fonts.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

QColor statusWord::dotColor(Tone tone, bool onSelection, Appearance appearance)
{
    return onSelection ? QColor(Qt::white) : tones::markColor(tone).in(appearance);
}

QColor statusWord::textColor(Tone tone, bool onSelection, Appearance appearance)
{
    return onSelection ? rgba::white.withAlpha(0.95).toQColor() : tones::wordColor(tone).in(appearance);
}

StatusWord::StatusWord(const QString& text, Tone tone, double size, bool onSelection, QWidget* parent)
    : QWidget(parent), text_(text), tone_(tone), size_(size), onSelection_(onSelection)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void StatusWord::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    // The word's length sets the hinted width, so the layout must be told; setTone only repaints,
    // as the tone does not affect the size.
    updateGeometry();
    update();
}

void StatusWord::setTone(Tone tone)
{
    tone_ = tone;
    update();
}

QSize StatusWord::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(size_, FontWeight::medium));
    // With a word 40.2 wide this is 7 + 6 + 40.2 = 53.2, returned as 54.
    const double width = statusWord::dotSize + statusWord::spacing + metrics.horizontalAdvance(text_);
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(std::max(metrics.height(), statusWord::dotSize)))};
}

QSize StatusWord::minimumSizeHint() const
{
    return {static_cast<int>(statusWord::dotSize), sizeHint().height()};
}

void statusWord::paint(QPainter& painter, const QRectF& frame, const QString& text, Tone tone, double size,
                       bool onSelection, Appearance appearance)
{
    // The painter may go on to draw other things for its caller, so the hint, pen, brush and font
    // set below are undone at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double midY = frame.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor(tone, onSelection, appearance));
    painter.drawEllipse(QRectF(frame.left(), midY - dotSize / 2, dotSize, dotSize));

    const QFont font = systemFont(size, FontWeight::medium);
    const QFontMetricsF metrics(font);
    const double textX = frame.left() + dotSize + spacing;
    const double available = frame.right() - textX;
    painter.setFont(font);
    painter.setPen(textColor(tone, onSelection, appearance));
    const QString shown = metrics.elidedText(text, Qt::ElideRight, available);
    // The point given is the baseline, not the top of the text: with a height of 16 and an ascent
    // of 12 it lies 4 below the middle.
    painter.drawText(QPointF(textX, midY - metrics.height() / 2 + metrics.ascent()), shown);
    painter.restore();
}

void StatusWord::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    statusWord::paint(painter, QRectF(rect()), text_, tone_, size_, onSelection_, appearanceOf(this));
}

} // namespace quorvel
