/*
 * Wraps text to the widget's width and reports the matching height. Layout goes through
 * heightForWidth and lineCount, which only count lines, while painting goes through lines and
 * wrap, which build the strings to draw. Each path remembers its results by width, and both
 * memories depend on the text, so setText must drop them. Font and line limit are fixed at
 * construction.
 */
#include "QuorvelApp/Design/ClampedText.hpp"

#include "QuorvelApp/Design/WrappedLines.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quorvel {

ClampedText::ClampedText(const QString& text, const FontStyle& font, DynamicColor color, int maximumLines,
                         QWidget* parent)
    : QWidget(parent), text_(text), font_(makeFont(font)), color_(color), maximumLines_(std::max(1, maximumLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts call heightForWidth only when the policy carries this flag; without it the text
    // would not grow taller as it gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
    // Clicks and hovers go to the widget underneath, so a clickable row still reacts over its
    // text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClampedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // No real width equals -1, so the next call to lines wraps the new text.
    linesWidth_ = -1;
    lineCounts_.clear();
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList ClampedText::lines(double width) const
{
    // Layout asks for the height at one width several times per pass, and painting asks again.
    if (width != linesWidth_) {
        lines_ = wrap(width);
        linesWidth_ = width;
    }
    return lines_;
}

int ClampedText::lineCount(int width) const
{
    return lineCounts_.at(width, [&] {
        int count = 0;
        if (text_.isEmpty() || width <= 0)
            return count;
        QTextLayout layout(text_, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Stops at the limit, so a long text is not laid out to its end just to learn its height.
        for (QTextLine line = layout.createLine(); line.isValid() && count < maximumLines_; line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        return count;
    });
}

QStringList ClampedText::wrap(double width) const
{
    if (text_.isEmpty() || width <= 0)
        return {};
    return wrappedLines(text_, font_, width, maximumLines_);
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize ClampedText::minimumSizeHint() const
{
    return {0, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))};
}

int ClampedText::heightForWidth(int width) const
{
    const double lineHeight = QFontMetricsF(font_).lineSpacing();
    // Empty text or a width of zero counts no lines but still takes the height of one, so a row
    // does not collapse.
    const auto count = std::max(1, lineCount(width));
    return static_cast<int>(std::ceil(lineHeight * static_cast<double>(count)));
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_.in(appearanceOf(this)));
    const QFontMetricsF metrics(font_);
    // drawText places the baseline, so the first line starts one ascent below the top edge.
    double y = metrics.ascent();
    for (const QString& line : lines(width())) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

} // namespace quorvel
