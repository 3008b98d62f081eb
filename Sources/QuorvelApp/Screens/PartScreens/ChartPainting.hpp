#pragma once
// Drawing the parts the charts share: the row of three time labels under the plot and text centred on a
// point (guide labels, the empty sentence).

#include <QPointF>
#include <QString>

class QPainter;

namespace quorvel::chartPainting {

// Draws `text` in the painter's font and pen, centred on `centre`.
void drawCentred(QPainter& painter, const QString& text, QPointF centre);

// The time axis of a chart `width` wide whose plot is `plotHeight` high: the labels of the window in the
// 10-point medium font with equal-width digits, their tops 5 points under the plot, in the painter's pen.
void drawTimeAxis(QPainter& painter, double from, double to, bool endsNow, double width, double plotHeight);

} // namespace quorvel::chartPainting
