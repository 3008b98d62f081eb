/*
 * Paints one HistoryView in layers, back to front: the shaded stretch before installation, grid
 * lines, filled series, numbered pins, then time labels. The widget holds a model and a calendar
 * reference, and positions come from a HistoryChartGeometry made afresh in each paint from the
 * current size, so resizing needs no extra code. setView swaps the model and asks for a repaint.
 * The helpers at the top turn series points into painter paths and centre text on a point.
 */
#include "QuorvelApp/Screens/History/HistoryChart.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/History/HistoryChartGeometry.hpp"
#include "QuorvelApp/Screens/History/PinBadge.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The first point starts the path and later ones extend it, in the order given, so points must
// already be sorted by date. An empty series gives an empty path, which strokes nothing.
QPainterPath line(const std::vector<SeriesPoint>& points, const HistoryChartGeometry& geometry)
{
    QPainterPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF at(geometry.x(points[i].date), geometry.y(points[i].value));
        i == 0 ? path.moveTo(at) : path.lineTo(at);
    }
    return path;
}

// Starts on the baseline under the first point, follows the values, drops to the baseline under
// the last point and closes. The early return matters because front() and back() need at least one
// point.
QPainterPath area(const std::vector<SeriesPoint>& points, const HistoryChartGeometry& geometry)
{
    QPainterPath path;
    if (points.empty())
        return path;
    const double baseline = geometry.plotHeight();
    path.moveTo(geometry.x(points.front().date), baseline);
    for (const SeriesPoint& point : points)
        path.lineTo(geometry.x(point.date), geometry.y(point.value));
    path.lineTo(geometry.x(points.back().date), baseline);
    path.closeSubpath();
    return path;
}

// Text at its natural size, centred on a point.
void centred(QPainter& painter, QPointF centre, const QString& text)
{
    // Measures with the painter's current font, so callers must set the font before calling. The
    // rectangle gets one extra point on each side of the measured width.
    const QRectF box = painter.fontMetrics().boundingRect(text);
    painter.drawText(QRectF(centre.x() - box.width() / 2 - 1, centre.y() - box.height() / 2, box.width() + 2,
                            box.height()),
                     Qt::AlignCenter, text);
}

std::string tickLabel(const historyChart::Tick& tick)
{
    switch (tick.style) {
    case historyChart::TickStyle::hour:
        return clockTime::shortTime(tick.date);
    case historyChart::TickStyle::weekday:
        return clockTime::weekday(tick.date);
    case historyChart::TickStyle::dayMonth:
        return clockTime::dayMonth(tick.date);
    }
    // Reached only by a value outside the three styles; the empty text then draws nothing.
    return {};
}

QColor faded(QColor color, double opacity)
{
    // Multiplies the colour's own alpha instead of replacing it, so a theme colour that is already
    // translucent stays proportionally lighter.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

// The view is moved in, but the calendar is kept by reference and read in every paint, so it must
// outlive the widget.
HistoryChart::HistoryChart(HistoryView view, const Calendar& calendar, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), calendar_(calendar)
{
    setAccessibleName(q(quorvel::tr("History chart")));
    setAccessibleDescription(q(view_.headline));
}

// The accessible description repeats the headline, so it has to change together with the model.
void HistoryChart::setView(HistoryView view)
{
    view_ = std::move(view);
    setAccessibleDescription(q(view_.headline));
    update();
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const HistoryChartGeometry geometry(width(), height(), view_);
    const double w = width();
    const double h = geometry.plotHeight();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont small = makeFont(FontStyle{10, FontWeight::medium});
    const QColor label3 = Theme::label3.in(appearance);

    // A result here implies that view_.installedAt has a value, which is why the label below can
    // dereference it without another check.
    if (auto installed = geometry.installed(view_)) {
        painter.fillRect(QRectF(0, 0, installed->shadeWidth, h), Theme::grouped.in(appearance));
        if (installed->captionShown) {
            painter.setPen(label3);
            painter.setFont(makeFont(FontStyle{11, FontWeight::semibold}));
            // drawText with a point places the baseline there, so the ascent is added to put the
            // top of the first line at 10. The second line starts one font height and 2 points
            // lower.
            const QFontMetricsF first(painter.font());
            painter.drawText(QPointF(12, 10 + first.ascent()), q(quorvel::tr("Before you installed Quorvel")));
            painter.setFont(makeFont(FontStyle{11, FontWeight::regular}));
            const QFontMetricsF second(painter.font());
            painter.drawText(QPointF(12, 10 + first.height() + 2 + second.ascent()), q(quorvel::tr("From macOS's own log")));
        }
        QPen dashed(label3, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashed.setMiterLimit(10);
        // Dash lengths are counted in pen widths; with a pen 1 wide this gives 3 points drawn and
        // 3 left open.
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        painter.drawLine(QPointF(installed->lineX, 0), QPointF(installed->lineX, h));
        painter.setPen(Theme::label2.in(appearance));
        painter.setFont(makeFont(FontStyle{11, FontWeight::semibold}));
        centred(painter, QPointF(installed->label.x, installed->label.y),
                q(trf("Installed %@", clockTime::weekdayTime(*view_.installedAt))));
    }

    painter.setPen(QPen(Theme::chartGrid.in(appearance), 1));
    // With a height of 300 the plot is 278 high, so these lines fall at y 30, 154 and 278. If
    // scaleTop is 0, all three land on 278.
    for (double value : {view_.scaleTop, view_.scaleTop / 2, 0.0})
        painter.drawLine(QPointF(0, geometry.y(value)), QPointF(w, geometry.y(value)));

    painter.setFont(small);
    if (auto middle = historyChart::middleLabel(view_.metric, view_.scaleTop)) {
        painter.setPen(label3);
        const HistoryChartGeometry::Point at = geometry.middleLabel();
        centred(painter, QPointF(at.x, at.y), q(*middle));
    }

    const QColor blue = Theme::blue.in(appearance);
    // The fill goes first so the stronger line stays visible on its upper edge. The app's area
    // then covers both in full blue, which sets it apart from the faint total.
    painter.fillPath(area(view_.all, geometry), faded(blue, 0.28));
    QPen stroke(faded(blue, 0.75), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    stroke.setMiterLimit(10);
    painter.strokePath(line(view_.all, geometry), stroke);
    if (!view_.app.empty())
        painter.fillPath(area(view_.app, geometry), blue);

    // Pins come after the series so that no area or line hides a number.
    for (const HistoryView::Pin& pin : view_.pins) {
        const HistoryChartGeometry::Point at = geometry.pin(pin.date, pin.value);
        pinBadge::paint(painter, QPointF(at.x, at.y), pin.id, true, appearance);
    }

    // Painting the pins may have changed the painter's font and pen, so both are set again for the
    // time labels.
    painter.setFont(small);
    painter.setPen(label3);
    for (const historyChart::Tick& tick : historyChart::ticks(view_.from, view_.to, calendar_)) {
        const HistoryChartGeometry::Point at = geometry.tick(tick.date);
        centred(painter, QPointF(at.x, at.y), q(tickLabel(tick)));
    }
    const HistoryChartGeometry::Point now = geometry.now();
    centred(painter, QPointF(now.x, now.y), q(quorvel::tr("Now")));

    // Only view_.all decides this message; the grid and time labels are still drawn around it.
    if (view_.all.empty()) {
        painter.setFont(makeFont(Fonts::body13));
        centred(painter, QPointF(w / 2, h / 2), q(quorvel::tr("Nothing recorded for this yet.")));
    }
}

} // namespace quorvel
