/*
 * Paints memory use over time from the stored content, with no state besides it. Each paint maps
 * dates and byte counts to pixels through two small functions, then layers guides, area, line,
 * newest dot, time axis and, when there are too few points, a note. Later layers cover earlier
 * ones, so the order of the steps matters. New content only schedules a repaint.
 */
#include "QuorvelApp/Screens/Memory/PressureChart.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Memory/PressureChartGeometry.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartPainting.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

using chartPainting::drawCentred;

} // namespace

PressureChart::PressureChart(Content content, QWidget* parent) : QWidget(parent), content_(std::move(content))
{
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(quorvel::tr("Memory in use over time")));
}

void PressureChart::setContent(Content content)
{
    content_ = std::move(content);
    update();
}

void PressureChart::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const double w = width();
    const double h = chartGeometry::plotHeight(height());
    const double from = content_.from, to = content_.to, total = content_.total;
    // Both mappings read the current widget size, so a resize needs no stored coordinates to be
    // updated.
    auto x = [&](double date) { return chartGeometry::x(date, from, to, w); };
    auto y = [&](double used) { return pressureChart::y(used, total, h); };
    const std::vector<MemoryPoint>& series = content_.series;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::chartGrid.in(appearance), 1));
    for (double mark : {total, total * 0.5, 0.0})
        painter.drawLine(QPointF(0, y(mark)), QPointF(w, y(mark)));

    const QFont small = systemFont(10, FontWeight::medium);
    painter.setFont(small);
    painter.setPen(Theme::label3.in(appearance));
    drawCentred(painter, QString::fromStdString(pressureChart::halfMark(total)), QPointF(16, y(total * 0.5) - 8));

    if (!series.empty()) {
        QPainterPath area;
        // The outline starts and ends on the plot's bottom edge, under the first and last points.
        // Without those two corners the fill would close along a slanted line between the end
        // points.
        area.moveTo(x(series.front().date), h);
        for (const MemoryPoint& point : series)
            area.lineTo(x(point.date), y(point.used));
        area.lineTo(x(series.back().date), h);
        area.closeSubpath();
        QColor green = Theme::green.in(appearance);
        green.setAlphaF(0.18f);
        painter.fillPath(area, green);
    }
    // Each stretch is its own line because the colour can change at any point. It joins point i -
    // 1 to point i and takes the pressure of point i, so three points with pressures 0, 1, 0 draw
    // orange, then green. A single point draws no stretch.
    for (size_t i = 1; i < series.size(); ++i) {
        const bool tight = pressureChart::stretchColour(series[i].pressure) == pressureChart::StretchColour::orange;
        QPen pen((tight ? Theme::orange : Theme::green).in(appearance), 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawLine(QPointF(x(series[i - 1].date), y(series[i - 1].used)),
                         QPointF(x(series[i].date), y(series[i].used)));
    }
    // The dot also appears for a single point, where it is the only mark of the data. The brush is
    // cleared afterwards so later drawing is not filled.
    if (!series.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::label.in(appearance));
        painter.drawEllipse(QPointF(x(series.back().date), y(series.back().used)), 3, 3);
        painter.setBrush(Qt::NoBrush);
    }

    painter.setPen(Theme::label3.in(appearance));
    chartPainting::drawTimeAxis(painter, from, to, true, w, h);

    if (showsEmptyNote()) {
        painter.setFont(makeFont(Fonts::caption12));
        drawCentred(painter, QString::fromStdString(quorvel::tr("The line fills in as Quorvel watches.")), QPointF(w / 2, h / 2));
    }
}

} // namespace quorvel
