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
    const double width = statusWord::dotSize + statusWord::spacing + metrics.horizontalAdvance(text_);
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(std::max(metrics.height(), statusWord::dotSize)))};
}

QSize StatusWord::minimumSizeHint() const
{
    return {static_cast<int>(statusWord::dotSize), sizeHint().height()};
}

void StatusWord::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(statusWord::dotColor(tone_, onSelection_, appearance));
    painter.drawEllipse(QRectF(0, midY - statusWord::dotSize / 2, statusWord::dotSize, statusWord::dotSize));

    const QFont font = systemFont(size_, FontWeight::medium);
    const QFontMetricsF metrics(font);
    const double textX = statusWord::dotSize + statusWord::spacing;
    const double available = width() - textX;
    painter.setFont(font);
    painter.setPen(statusWord::textColor(tone_, onSelection_, appearance));
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, available);
    painter.drawText(QPointF(textX, midY - metrics.height() / 2 + metrics.ascent()), shown);
}

} // namespace quorvel
