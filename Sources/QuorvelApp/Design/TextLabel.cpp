/*
 * Measures and paints plain text, on one line or wrapped. Incoming text passes through shownText,
 * and its measurements are kept in measured_ until a setter that affects them clears the cache and
 * tells the layout. Painting then chooses between wrapped lines with extra spacing, ordinary
 * wrapping, a shortened line and a line that fits. heightForWidth picks the wrapping method by the
 * same spacing test as paintEvent, so the reserved height matches what is drawn.
 */
#include "QuorvelApp/Design/TextLabel.hpp"

#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/TabularText.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Wraps the text into lines at most `width` wide with `spacing` between them; returns the height they take.
double layOutLines(QTextLayout& layout, double width, double spacing, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    // createLine returns an invalid line once the text is used up. The width must be set before
    // the height is read, since it decides what the line holds.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + spacing;
    }
    layout.endLayout();
    // Spacing was added after every line, so the last one is taken back: three lines of 20 with
    // spacing 4 take 68.
    return layout.lineCount() > 0 ? y - spacing : 0;
}

} // namespace

TextLabel::TextLabel(const QString& text, const FontStyle& font, DynamicColor color, QWidget* parent)
    : QWidget(parent), text_(shownText(text)), fontStyle_(font), font_(makeFont(font)), color_(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void TextLabel::setText(const QString& text)
{
    QString shown = shownText(text);
    // The comparison uses the converted text, because that is the form text_ holds.
    if (shown == text_)
        return;
    // The old size has to be read before the text and cache are replaced. A wrapping label has no
    // value here and always asks for a new layout, since its height can change while its one-line
    // size does not.
    const std::optional<QSize> before = wrap_ ? std::nullopt : std::optional<QSize>(sizeHint());
    text_ = std::move(shown);
    measured_ = {};
    setAccessibleName(text_);
    // A one-line text of the same size leaves the layout as it is ("12%" after "13%"): only the label is
    // repainted, and the window is not laid out again.
    if (!before || sizeHint() != *before)
        updateGeometry();
    update();
}

void TextLabel::setColor(DynamicColor color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void TextLabel::setWrapping(bool wrap)
{
    wrap_ = wrap;
    measured_ = {};
    QSizePolicy policy = sizePolicy();
    // Keeps the size policy in agreement with the hasHeightForWidth override.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

void TextLabel::setTracking(double tracking)
{
    // Tracking changes font_ only; fontStyle_ stays as given and is still consulted for tabular
    // digits.
    font_.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    measured_ = {};
    updateGeometry();
    update();
}

void TextLabel::setLineSpacing(double spacing)
{
    lineSpacing_ = spacing;
    measured_ = {};
    updateGeometry();
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    // Alignment moves text without changing its size, so the measurements stay valid.
    alignment_ = alignment;
    update();
}

double TextLabel::naturalWidth() const
{
    if (!measured_.naturalWidth)
        measured_.naturalWidth =
            fontStyle_.tabularDigits ? tabularWidth(font_, text_) : QFontMetricsF(font_).horizontalAdvance(text_);
    return *measured_.naturalWidth;
}

// This is the one-line size even for a wrapping label, whose real height comes from
// heightForWidth.
QSize TextLabel::sizeHint() const
{
    if (!measured_.sizeHint) {
        const QFontMetricsF metrics(font_);
        measured_.sizeHint =
            QSize(static_cast<int>(std::ceil(naturalWidth())), static_cast<int>(std::ceil(metrics.height())));
    }
    return *measured_.sizeHint;
}

QSize TextLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font_);
    // A one-line label can shrink to the width of an ellipsis, and a wrapping one sets no minimum
    // width.
    return {wrap_ ? 0 : static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))),
            static_cast<int>(std::ceil(metrics.height()))};
}

int TextLabel::heightForWidth(int width) const
{
    // A layout asks at its own width; a label kept narrower wraps at its maximum.
    width = std::min(width, maximumWidth());
    // The limited width is the key, so with a maximum of 200, requests at 320 and 400 share one
    // entry.
    return measured_.heights.at(width, [&] {
        const QFontMetricsF metrics(font_);
        if (lineSpacing_ > 0) {
            QTextLayout layout(text_, font_);
            // The font's height is the floor, so an empty text still takes up one line.
            return static_cast<int>(
                std::ceil(std::max(layOutLines(layout, width, lineSpacing_, alignment_), metrics.height())));
        }
        // The huge height leaves wrapping limited by width alone.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text_);
        return static_cast<int>(std::ceil(std::max(bounds.height(), metrics.height())));
    });
}

void TextLabel::setElideMode(Qt::TextElideMode mode)
{
    elide_ = mode;
    // Only the shortened text depends on the mode; the natural width and size hint do not.
    measured_.elided.reset();
    update();
}

void TextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_.in(appearanceOf(this)));
    if (wrap_ && lineSpacing_ > 0) {
        QTextLayout layout(text_, font_);
        layOutLines(layout, width(), lineSpacing_, alignment_);
        layout.draw(&painter, QPointF(0, 0));
        return;
    }
    if (wrap_) {
        painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextWordWrap, text_);
        return;
    }
    const QFontMetricsF metrics(font_);
    const double natural = naturalWidth();
    if (natural > width()) {
        // The shortened text is reused across repaints and rebuilt when the width differs from the
        // one it was made for.
        if (!measured_.elided || measured_.elided->first != width())
            measured_.elided.emplace(width(), metrics.elidedText(text_, elide_, width()));
        painter.drawText(rect(), static_cast<int>(alignment_), measured_.elided->second);
        return;
    }
    // Zero serves left alignment. In a width of 100, text 60 wide starts at 40 when right-aligned
    // and at 20 when centred.
    double x = 0;
    if (alignment_ & Qt::AlignRight)
        x = width() - natural;
    else if (alignment_ & Qt::AlignHCenter)
        x = (width() - natural) / 2;
    // Centres the line box, then moves down to the baseline: height 30, line height 20 and ascent
    // 16 give 5 + 16 = 21.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    if (fontStyle_.tabularDigits)
        drawTabularText(painter, QPointF(x, baseline), text_);
    else
        painter.drawText(QPointF(x, baseline), text_);
}

} // namespace quorvel
