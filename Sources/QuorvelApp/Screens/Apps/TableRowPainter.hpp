#pragma once
// Painting shared by the rows of both tables: the row frame (selection, child tint, bottom hairline), the text
// colours it implies, and one-line cells with digits of equal width.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel::TableRowPainter {

inline constexpr int rowHeight = 38;
inline constexpr double selectionRadius = 8;

void paintFrame(QPainter& painter, const QRectF& row, bool selected, bool child, Appearance appearance);
// The text colour of cells that set none.
QColor textColor(bool selected, bool child, Appearance appearance);
// Outside text as a cell draws it in `width`: escaped (shownText), then elided with an ellipsis when the
// escaped text is wider, so the cut is measured on what is drawn.
QString fittedText(const QString& text, const QFont& font, double width, Qt::TextElideMode elide = Qt::ElideRight);
// One line in `cell`, vertically centred, elided when too long (`elide` Qt::ElideNone keeps it whole).
void paintText(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment, Qt::TextElideMode elide = Qt::ElideRight);
// The same with digits of equal width, for numbers.
void paintNumber(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
                 const QColor& color, Qt::Alignment alignment);

} // namespace quorvel::TableRowPainter
