/*
 * Draws a row's background and its one-line cells from the geometry, state and appearance the
 * caller passes in. paintFrame and textColor must be given the same selected and child flags, or
 * the text will not match the fill behind it. Ordinary text is escaped and elided through
 * fittedText, while numbers are drawn as given and clipped to their cell.
 */
#include "QuorvelApp/Screens/Apps/TableRowPainter.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvel::TableRowPainter {

void paintFrame(QPainter& painter, const QRectF& row, bool selected, bool child, Appearance appearance)
{
    // Selection replaces both the child tint and the hairline. The antialiasing hint stays set on
    // the caller's painter.
    if (selected) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapes::roundedRect(row, selectionRadius), Theme::blue.in(appearance));
        return;
    }
    if (child)
        painter.fillRect(row, Theme::blueTint.in(appearance));
    // QRectF::bottom is top plus height, so a row from 0 with height 38 gets its line from 37 to
    // 38, inside the row.
    painter.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), Theme::separator2.in(appearance));
}

QColor textColor(bool selected, bool child, Appearance appearance)
{
    if (selected)
        return Qt::white;
    return child ? Theme::label2.in(appearance) : Theme::label.in(appearance);
}

QString fittedText(const QString& text, const QFont& font, double width, Qt::TextElideMode elide)
{
    const QString visible = shownText(text); // a name's line break or override must not act in a row
    if (elide == Qt::ElideNone)
        return visible;
    // A negative width counts as zero, for callers that have not checked it as paintText does.
    return QFontMetricsF(font).elidedText(visible, elide, std::max(0.0, width));
}

void paintText(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment, Qt::TextElideMode elide)
{
    if (cell.width() <= 0 || text.isEmpty())
        return;
    const QString shown = fittedText(text, font, cell.width(), elide);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(cell, static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void paintNumber(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
                 const QColor& color, Qt::Alignment alignment)
{
    if (cell.width() <= 0 || text.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    const double width = tabularWidth(font, text);
    // Any alignment without AlignRight starts at the left. For a cell from 100 to 160 and a text
    // 42 wide, right alignment gives x = 118.
    const double x = alignment & Qt::AlignRight ? cell.right() - width : cell.left();
    // Centres the font's full height, then moves down to the baseline: centre 19, height 16 and
    // ascent 12 give 19 - 8 + 12 = 23.
    const double baseline = cell.center().y() - metrics.height() / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(color);
    painter.save();
    // A number too wide is cut at the cell's edge; save and restore keep this clip from affecting
    // the cells drawn next.
    painter.setClipRect(cell);
    drawTabularText(painter, QPointF(x, baseline), text);
    painter.restore();
}

} // namespace quorvel::TableRowPainter
