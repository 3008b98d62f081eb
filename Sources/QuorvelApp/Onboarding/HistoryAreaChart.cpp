/*
 * Paints a FirstLook as a chart, from back to front: grid, filled area, curve, markers, then the
 * labels. Times and percentages become pixel positions through a FirstLookChartGeometry that is
 * built anew on each paint, so a resized widget needs no extra bookkeeping. The look is copied in
 * and does not change afterwards, while the calendar is kept by reference and must outlive the
 * widget.
 */
#include "QuorvelApp/Onboarding/HistoryAreaChart.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Onboarding/FirstLookChartGeometry.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QDateTime>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

void drawCentredText(QPainter& painter, const QPointF& centre, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    // drawText takes the left end of the baseline, not a centre. With an ascent of 10 and a
    // descent of 3 the baseline lies 3.5 below the centre, so the text reaches 6.5 above and 6.5
    // below it. The painter's font must be set before the call, as it is what gets measured.
    painter.drawText(QPointF(centre.x() - width / 2, centre.y() + (metrics.ascent() - metrics.descent()) / 2), text);
}

} // namespace

HistoryAreaChart::HistoryAreaChart(FirstLook look, const Calendar& calendar, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), calendar_(calendar)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reads the member, since the parameter has been moved from.
    setAccessibleName(QString::fromStdString(accessibilityLabel(look_)));
}

std::string HistoryAreaChart::accessibilityLabel(const FirstLook& look)
{
    return quorvel::trf("CPU use over the last %lld days", static_cast<long long>(look.days()));
}

void HistoryAreaChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    // The class's own height constant hides QWidget::height(), hence the qualified call.
    const FirstLookChartGeometry geometry(look_, width(), QWidget::height());
    const double baseline = geometry.plotHeight();
    const std::vector<double> midnights = FirstLookChartGeometry::dayStarts(look_.from, look_.until, calendar_);

    // Grid.
    painter.setPen(QPen(Theme::chartGrid.in(appearance), 1));
    for (double midnight : midnights)
        painter.drawLine(QPointF(geometry.x(midnight), 0), QPointF(geometry.x(midnight), baseline));
    painter.drawLine(QPointF(0, baseline), QPointF(width(), baseline));

    // Area and curve.
    const QColor blue = Theme::blue.in(appearance);
    if (!look_.points.empty()) {
        QPainterPath curve;
        curve.moveTo(geometry.point(look_.points.front().date, look_.points.front().cpuPercent));
        for (std::size_t i = 1; i < look_.points.size(); ++i)
            curve.lineTo(geometry.point(look_.points[i].date, look_.points[i].cpuPercent));
        // The area is a copy closed along the baseline. The curve itself stays open, so that its
        // stroke does not run down the sides and along the bottom.
        QPainterPath area = curve;
        area.lineTo(geometry.x(look_.points.back().date), baseline);
        area.lineTo(geometry.x(look_.points.front().date), baseline);
        area.closeSubpath();
        // The fade spans the whole widget, not just the plot above the baseline.
        QLinearGradient gradient(0, 0, 0, QWidget::height());
        QColor top = blue;
        top.setAlphaF(0.22f);
        QColor bottom = blue;
        bottom.setAlphaF(0.03f);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillPath(area, gradient);
        QPen line(blue, 2);
        line.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(curve, line);
    }

    // Markers.
    QFont markerFont = systemFont(10, FontWeight::semibold);
    for (const FirstLook::Marker& marker : look_.markers) {
        const QPointF centre = geometry.markerCentre(marker.date, marker.cpuPercent);
        const double radius = FirstLookChartGeometry::markerDiameter / 2;
        painter.setPen(QPen(Theme::grouped.in(appearance), 1.5));
        painter.setBrush(blue);
        // The 1.5 wide outline lies half outside the ellipse, so taking 0.75 off makes its outer
        // edge end exactly at the radius.
        painter.drawEllipse(centre, radius - 0.75, radius - 0.75);
        painter.setPen(Qt::white);
        painter.setFont(markerFont);
        drawCentredText(painter, centre, QString::number(marker.id));
    }

    // Weekdays and "Now".
    painter.setFont(systemFont(10, FontWeight::medium));
    painter.setPen(Theme::label3.in(appearance));
    const QLocale locale;
    for (double midnight : midnights) {
        // An hour past midnight keeps the date clear of the day's edge: Tuesday 00:00 is read as
        // Tuesday 01:00.
        const QDate date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(midnight) + 3600).date();
        drawCentredText(painter, geometry.dayLabelCentre(midnight), locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
    }
    drawCentredText(painter, geometry.nowLabelCentre(), QString::fromStdString(quorvel::tr("Now")));
}

} // namespace quorvel
