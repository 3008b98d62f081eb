/*
 * Draws chart text with the caller's painter. Wording comes from chartGeometry, while the
 * positions are measured here from font metrics, because drawing starts from a baseline and not
 * from the top of the text.
 */
#include "QuorvelApp/Screens/PartScreens/ChartPainting.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvel::chartPainting {

void drawCentred(QPainter& painter, const QString& text, QPointF centre)
{
    const QFontMetricsF metrics(painter.font());
    // Half the height up gives the top, and the ascent leads down to the baseline: with height 12,
    // ascent 9 and a centre at 50, the baseline is 53.
    painter.drawText(QPointF(centre.x() - metrics.horizontalAdvance(text) / 2,
                             centre.y() - metrics.height() / 2 + metrics.ascent()),
                     text);
}

void drawTimeAxis(QPainter& painter, double from, double to, bool endsNow, double width, double plotHeight)
{
    const chartGeometry::AxisLabels labels = chartGeometry::axisLabels(from, to, endsNow);
    const QFont font = systemFont(10, FontWeight::medium);
    // The painter is not saved and restored, so this font stays set for whatever the caller draws
    // next.
    painter.setFont(font);
    const double baseline = plotHeight + chartGeometry::axisGap + QFontMetricsF(font).ascent();
    const QString left = QString::fromStdString(labels.left);
    const QString middle = QString::fromStdString(labels.middle);
    const QString right = QString::fromStdString(labels.right);
    const double leftWidth = tabularWidth(font, left);
    const double rightWidth = tabularWidth(font, right);
    // Equal flexible spaces between the three, as a row of them lays out.
    const double space = std::max(0.0, (width - leftWidth - tabularWidth(font, middle) - rightWidth) / 2);
    drawTabularText(painter, QPointF(0, baseline), left);
    // The gaps are equal, so the middle label is off centre when the outer ones differ: in a width
    // of 200 with labels 30, 20 and 50 wide, each gap is 50 and the middle starts at 80.
    drawTabularText(painter, QPointF(leftWidth + space, baseline), middle);
    drawTabularText(painter, QPointF(width - rightWidth, baseline), right);
}

} // namespace quorvel::chartPainting
