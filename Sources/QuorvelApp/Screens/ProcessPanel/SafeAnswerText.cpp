/*
 * Draws a bold word followed by quieter text as one wrapped paragraph, and reports the height that
 * paragraph needs at a given width. Measuring and painting go through the same two helpers with
 * the same string and font, so the height asked for is the height painted. No layout is kept
 * between calls.
 */
#include "QuorvelApp/Screens/ProcessPanel/SafeAnswerText.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quorvel {

namespace {

// Extra space between lines, as the body text of the cards has.
constexpr double lineGap = 3;

// Lays the paragraph out at `width`; returns its height.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of 0 or less still gets 1 pixel per line.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height() + lineGap;
    }
    layout.endLayout();
    // The gap added after the last line is taken off again: two lines of 16 give 19 + 19 - 3 = 35.
    return std::max(0.0, y - lineGap);
}

void formatLayout(QTextLayout& layout, const QString& word, Appearance appearance)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(Theme::label.in(appearance));
    QTextCharFormat rest;
    rest.setForeground(Theme::label2.in(appearance));
    const int split = static_cast<int>(word.size());
    // Each range is a start and a length. A 3-letter word in a text of 15 gives {0, 3} and {3,
    // 12}, so the joining space belongs to the quieter part.
    layout.setFormats({{0, split, bold}, {split, static_cast<int>(layout.text().size()) - split, rest}});
}

} // namespace

SafeAnswerText::SafeAnswerText(const QString& word, const QString& text, QWidget* parent)
    : QWidget(parent), word_(word), text_(text)
{
    setFont(makeFont(Fonts::body13));
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text.isEmpty() ? word : word + QLatin1Char(' ') + text);
}

int SafeAnswerText::heightForWidth(int width) const
{
    QTextLayout layout(word_ + QLatin1Char(' ') + text_, font());
    // Colours don't affect the height, so either appearance would do, but the bold weight does, so
    // the formats must be set before measuring.
    formatLayout(layout, word_, Appearance::light);
    return static_cast<int>(std::ceil(layOut(layout, width)));
}

QSize SafeAnswerText::sizeHint() const
{
    return {280, heightForWidth(280)};
}

QSize SafeAnswerText::minimumSizeHint() const
{
    return {0, heightForWidth(280)};
}

void SafeAnswerText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QTextLayout layout(word_ + QLatin1Char(' ') + text_, font());
    formatLayout(layout, word_, appearanceOf(this));
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace quorvel
