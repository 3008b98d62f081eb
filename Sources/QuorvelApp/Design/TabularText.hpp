#pragma once
// Digits of equal width for readings. Qt 6.4 cannot switch on a font's tabular figures, so when a font's
// digits differ in advance, each digit is drawn centred in a cell as wide as the widest digit; other
// characters keep their own advance.

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace quorvel {

// True when '0' … '9' all have the same advance in `font`.
bool digitsHaveEqualWidth(const QFont& font);
// The width `text` takes when drawn with drawTabularText.
double tabularWidth(const QFont& font, const QString& text);
// Draws `text` with the painter's font from a baseline origin, digits in equal cells.
void drawTabularText(QPainter& painter, const QPointF& baselineOrigin, const QString& text);

} // namespace quorvel
