#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartPainting.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChartGeometry.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

using chartPainting::drawCentred;

} // namespace

SeriesChart::SeriesChart(Content content, int minimumHeight, QWidget* parent)
    : QWidget(parent), content_(std::move(content))
{
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SeriesChart::setContent(Content content)
{
    content_ = std::move(content);
    update();
}

bool SeriesChart::showsEmptyText() const
{
    std::vector<const std::vector<SeriesPoint>*> points;
    for (const Series& series : content_.series)
        points.push_back(&series.points);
    return seriesChart::showsEmptyText(points);
}

void SeriesChart::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const double w = width();
    const double h = chartGeometry::plotHeight(height());
    const double from = content_.from;
    const double to = content_.to;
    auto x = [&](double date) { return chartGeometry::x(date, from, to, w); };
    auto y = [&](double value) { return seriesChart::y(value, content_.top, h); };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Grid: each guide, then the baseline.
    QPainterPath grid;
    for (const Guide& guide : content_.guides) {
        grid.moveTo(0, y(guide.value));
        grid.lineTo(w, y(guide.value));
    }
    grid.moveTo(0, y(0));
    grid.lineTo(w, y(0));
    painter.strokePath(grid, QPen(Theme::chartGrid.in(appearance), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    QFont small = systemFont(10, FontWeight::medium);
    painter.setFont(small);
    painter.setPen(Theme::label3.in(appearance));
    // A short label ("50%") sits centred 14 points in; a wider one ("500 KB/s") moves right so it is never
    // cut.
    const QFontMetricsF metrics(small);
    for (const Guide& guide : content_.guides) {
        const QString label = QString::fromStdString(guide.label);
        const double centre = std::max(14.0, metrics.horizontalAdvance(label) / 2 + 2);
        // A guide at the very top (a scale's own top) puts its label under the line, not above the chart.
        const double above = y(guide.value) - 8;
        drawCentred(painter, label, QPointF(centre, above - metrics.height() / 2 < 0 ? y(guide.value) + 8 : above));
    }

    for (const Series& series : content_.series) {
        if (series.points.empty())
            continue;
        const QColor colour = withOpacity(series.color.in(appearance), series.opacity);
        QPainterPath line;
        line.moveTo(x(series.points.front().date), y(series.points.front().value));
        for (size_t i = 1; i < series.points.size(); ++i)
            line.lineTo(x(series.points[i].date), y(series.points[i].value));
        if (series.filled) {
            QPainterPath area;
            area.moveTo(x(series.points.front().date), h);
            for (const SeriesPoint& point : series.points)
                area.lineTo(x(point.date), y(point.value));
            area.lineTo(x(series.points.back().date), h);
            area.closeSubpath();
            painter.fillPath(area, withOpacity(colour, areaOpacity));
        }
        QPen pen(colour, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(line, pen);
    }

    const std::vector<SeriesPoint>* first = content_.series.empty() ? nullptr : &content_.series.front().points;
    if (auto marker = seriesChart::marker(first, content_.endsNow, from, to, content_.top, w, h)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::label.in(appearance));
        painter.drawEllipse(QPointF(marker->first, marker->second), markerSize / 2, markerSize / 2);
        painter.setBrush(Qt::NoBrush);
    }

    painter.setPen(Theme::label3.in(appearance));
    chartPainting::drawTimeAxis(painter, from, to, content_.endsNow, w, h);

    if (showsEmptyText()) {
        painter.setFont(makeFont(Fonts::caption12));
        drawCentred(painter, QString::fromStdString(content_.emptyText), QPointF(w / 2, h / 2));
    }
}

} // namespace quorvel
