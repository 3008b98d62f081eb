/*
 * Lays out and paints plain wrapped text and tells Qt's layouts how tall it will be at a given
 * width. Measuring and painting run the same text and font through lineRects() under the same
 * width cap, so the line count behind the height matches the lines drawn at that width. Nothing
 * laid out is kept between calls: a changed text or cap takes effect at the next measurement or
 * paint.
 */
#include "QuorvelApp/Onboarding/OnboardingText.hpp"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Lines of `text` broken at `width`, each with its rectangle.
std::vector<QRectF> lineRects(QTextLayout& layout, double width, double extraLineSpacing)
{
    // The positions set below stay in the caller's layout, which is why paintEvent() can draw its
    // lines without working out any y itself.
    std::vector<QRectF> rects;
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up; it ends the loop.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        rects.push_back(line.naturalTextRect());
        y += line.height() + extraLineSpacing;
    }
    layout.endLayout();
    return rects;
}

} // namespace

OnboardingText::OnboardingText(const QString& text, const FontStyle& font, DynamicColor color, double letterSpacing,
                               double extraLineSpacing, QWidget* parent)
    : QWidget(parent), text_(text), font_(makeFont(font)), color_(color), extraLineSpacing_(extraLineSpacing)
{
    if (letterSpacing != 0)
        font_.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void OnboardingText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    // New text may wrap to another number of lines, so the parent layout has to ask for the height
    // again, not just repaint.
    updateGeometry();
    update();
}

void OnboardingText::setMaximumTextWidth(int width)
{
    maximumWidth_ = width;
    updateGeometry();
}

QSize OnboardingText::sizeHint() const
{
    QTextLayout layout(text_, font_);
    // A width this large keeps ordinary headings from wrapping, so the widest line is the
    // preferred width. Rounding up matters: 210.3 becomes 211, as 210 would push the last word
    // onto a new line.
    const std::vector<QRectF> lines = lineRects(layout, 100000, extraLineSpacing_);
    double width = 0;
    for (const QRectF& line : lines)
        width = std::max(width, line.width());
    if (maximumWidth_ > 0)
        width = std::min<double>(width, maximumWidth_);
    return {static_cast<int>(std::ceil(width)), heightForWidth(static_cast<int>(std::ceil(width)))};
}

QSize OnboardingText::minimumSizeHint() const
{
    // A zero width lets a layout narrow the text freely; the height follows the present width, or
    // the preferred one while there is none.
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

int OnboardingText::heightForWidth(int width) const
{
    QTextLayout layout(text_, font_);
    const double usable = maximumWidth_ > 0 ? std::min(width, maximumWidth_) : width;
    const std::vector<QRectF> lines = lineRects(layout, std::max(1.0, usable), extraLineSpacing_);
    if (lines.empty())
        return 0;
    QFontMetricsF metrics(font_);
    // Extra spacing goes between lines and not after the last: 3 lines of 20 with 4 extra give 3 *
    // 24 - 4 = 68.
    return static_cast<int>(std::ceil(lines.size() * (metrics.height() + extraLineSpacing_) - extraLineSpacing_));
}

void OnboardingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_.in(appearanceOf(this)));
    QTextLayout layout(text_, font_);
    const double usable = maximumWidth_ > 0 ? std::min(width(), maximumWidth_) : width();
    const std::vector<QRectF> lines = lineRects(layout, std::max(1.0, usable), extraLineSpacing_);
    const double left = (width() - usable) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double offset = 0;
        if (alignment_ & Qt::AlignHCenter)
            offset = (usable - line.naturalTextWidth()) / 2;
        line.draw(&painter, QPointF(left + offset, 0));
    }
}

} // namespace quorvel
