/*
 * Paints a chart of dated series into a cached image and copies that image to the widget on each
 * paint event. New content discards the image, while a change of size, pixel ratio or appearance
 * is noticed when painting and redraws it. The drawing goes from back to front: grid, guide
 * labels, series, marker, time axis and, last, the sentence for a chart without a line. Positions
 * come from the geometry functions, so the painting code only maps points and sets pens and
 * brushes.
 */
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartPainting.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChartGeometry.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

// Scales the alpha the colour already has instead of replacing it, so calls combine: an opaque
// colour at a series opacity of 0.5 gives a line of 0.5 and an area of 0.5 * 0.22 = 0.11.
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
    // A null image no longer matches the widget's pixel size, which makes the next paint event
    // draw the chart anew. Without this the old chart would stay, since content is not among the
    // things compared there.
    drawn_ = QImage();
    update();
}

bool SeriesChart::showsEmptyText() const
{
    // Only pointers into content_ are gathered, so no points are copied; they are used within this
    // call and not kept.
    std::vector<const std::vector<SeriesPoint>*> points;
    for (const Series& series : content_.series)
        points.push_back(&series.points);
    return seriesChart::showsEmptyText(points);
}

void SeriesChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn into another device (a screenshot, a widget grab), the pixels are that device's.
    const double ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    // The image is sized in device pixels: a widget of 300 by 150 at a ratio of 2 needs 600 by
    // 300.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const int appearance = static_cast<int>(appearanceOf(this));
    if (drawn_.size() != pixels || drawn_.devicePixelRatioF() != ratio || drawnAppearance_ != appearance) {
        drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set on the image, paintChart can keep using the widget's own coordinates.
        // The transparent fill is needed because a new QImage holds uninitialised pixels.
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        // This painter ends with the block, before the image is drawn onto the widget below.
        QPainter onImage(&drawn_);
        paintChart(onImage);
        drawnAppearance_ = appearance;
    }
    painter.drawImage(QPointF(0, 0), drawn_);
}

void SeriesChart::paintChart(QPainter& painter) const
{
    const Appearance appearance = appearanceOf(this);
    const double w = width();
    const double h = chartGeometry::plotHeight(height());
    const double from = content_.from;
    const double to = content_.to;
    auto x = [&](double date) { return chartGeometry::x(date, from, to, w); };
    auto y = [&](double value) { return seriesChart::y(value, content_.top, h); };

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
        // Half the label plus 2 keeps its left edge at least 2 points in: a label 20 wide gives 12
        // and so stays at 14, while one 50 wide is centred at 27 and starts at 2.
        const double centre = std::max(14.0, metrics.horizontalAdvance(label) / 2 + 2);
        // A guide at the very top (a scale's own top) puts its label under the line, not above the chart.
        const double above = y(guide.value) - 8;
        // With a text height of 12, a guide at y 40 has its label centred at 32. One at y 8 would
        // be centred at 0 and reach up to -6, so it goes to 16 instead.
        drawCentred(painter, label, QPointF(centre, above - metrics.height() / 2 < 0 ? y(guide.value) + 8 : above));
    }

    for (const Series& series : content_.series) {
        // The area code below reads the line's first and last point, so a series without points
        // must be skipped here. A series with one point passes but draws no line.
        if (series.points.empty())
            continue;
        const QColor colour = withOpacity(series.color.in(appearance), series.opacity);
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(series.points.size()));
        for (const SeriesPoint& point : series.points)
            line.append(QPointF(x(point.date), y(point.value)));
        if (series.filled) {
            QPolygonF area;
            area.reserve(line.size() + 2);
            // Two corners on the baseline, under the first and the last point, close the line into
            // an area; drawPolygon joins the last corner back to the first.
            area.append(QPointF(line.front().x(), h));
            area.append(line);
            area.append(QPointF(line.back().x(), h));
            // The area's only slanted edge lies under the line drawn next, so it needs no antialiasing, which
            // costs most of a chart's drawing at a pixel ratio of 2.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(colour, areaOpacity));
            painter.drawPolygon(area);
            painter.setBrush(Qt::NoBrush);
            painter.setRenderHint(QPainter::Antialiasing);
        }
        QPen pen(colour, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawPolyline(line);
    }

    // The marker belongs to the first series alone: if that one is empty there is no marker, even
    // when later series have points. It is drawn after all the lines so that none covers it.
    const std::vector<SeriesPoint>* first = content_.series.empty() ? nullptr : &content_.series.front().points;
    if (auto marker = seriesChart::marker(first, content_.endsNow, from, to, content_.top, w, h)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::label.in(appearance));
        painter.drawEllipse(QPointF(marker->first, marker->second), markerSize / 2, markerSize / 2);
        painter.setBrush(Qt::NoBrush);
    }

    painter.setPen(Theme::label3.in(appearance));
    chartPainting::drawTimeAxis(painter, from, to, content_.endsNow, w, h);

    // One lone point can give both a marker and this sentence, as the sentence goes by the lack of
    // a line, not of points.
    if (showsEmptyText()) {
        painter.setFont(makeFont(Fonts::caption12));
        drawCentred(painter, QString::fromStdString(content_.emptyText), QPointF(w / 2, h / 2));
    }
}

} // namespace quorvel
