/*
 * Measures and draws text so that digits take equal widths even in a font where they differ.
 * tabularWidth and drawTabularText share the same shortcut for fonts with even digits, the same
 * cell width and the same splitting into runs. They have to stay in step, or a label would be
 * measured at one width and drawn at another.
 */
#include "QuorvelApp/Design/TabularText.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvel {
namespace {

double widestDigit(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        widest = std::max(widest, metrics.horizontalAdvance(digit));
    return widest;
}

// Splits into runs of digits and runs of other characters, so the other runs keep their kerning.
template <class Visit> void forEachRun(const QString& text, Visit visit)
{
    // The inner loop accepts at least the character at start, so every pass advances. "12:45" is
    // visited as "12", ":" and "45"; an empty text is not visited at all.
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = text[start].isDigit();
        qsizetype end = start;
        while (end < text.size() && text[end].isDigit() == digits)
            ++end;
        visit(text.mid(start, end - start), digits);
        start = end;
    }
}

} // namespace

// Each digit is compared with '0', and differences up to 0.01 count as equal, so rounding in the
// metrics does not force the slower path.
bool digitsHaveEqualWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double first = metrics.horizontalAdvance(u'0');
    for (QChar digit = u'1'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        if (std::abs(metrics.horizontalAdvance(digit) - first) > 0.01)
            return false;
    return true;
}

double tabularWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    if (digitsHaveEqualWidth(font))
        return metrics.horizontalAdvance(text);
    const double cell = widestDigit(metrics);
    double width = 0;
    forEachRun(text, [&](const QString& run, bool digits) {
        // With a cell of 8 and a colon 3 wide, "12:45" measures 16 + 3 + 16 = 35.
        width += digits ? cell * run.size() : metrics.horizontalAdvance(run);
    });
    return width;
}

void drawTabularText(QPainter& painter, const QPointF& baselineOrigin, const QString& text)
{
    const QFont font = painter.font();
    if (digitsHaveEqualWidth(font)) {
        painter.drawText(baselineOrigin, text);
        return;
    }
    const QFontMetricsF metrics(font);
    const double cell = widestDigit(metrics);
    double x = baselineOrigin.x();
    forEachRun(text, [&](const QString& run, bool digits) {
        if (!digits) {
            painter.drawText(QPointF(x, baselineOrigin.y()), run);
            x += metrics.horizontalAdvance(run);
            return;
        }
        for (QChar digit : run) {
            const double own = metrics.horizontalAdvance(digit);
            // Half the spare width goes before the digit: one 6 wide in a cell of 8 starts 1 in.
            // The position then moves by the whole cell, whatever the digit's own width.
            painter.drawText(QPointF(x + (cell - own) / 2, baselineOrigin.y()), QString(digit));
            x += cell;
        }
    });
}

} // namespace quorvel
