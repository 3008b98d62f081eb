#pragma once
// The numbers behind the first-look chart: its scale, where a moment and a value land, the midnights that
// get a line and a weekday, and where a marker's circle sits. Pure, so the drawing's rules are tested without
// painting.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/History/FirstLook.hpp"

#include <QPointF>

#include <vector>

namespace quorvel {

class FirstLookChartGeometry {
public:
    // The band under the baseline that holds the weekday labels.
    static constexpr double labelBand = 18;
    // The highest value is drawn this far below the top.
    static constexpr double headroom = 14;
    static constexpr double markerDiameter = 18;
    // A midnight this close to the end gets no line or label, so its label never crowds "Now".
    static constexpr double quietBeforeEnd = 5 * 3600;

    FirstLookChartGeometry(const FirstLook& look, double width, double height);

    double span() const { return span_; }
    double plotHeight() const { return plotHeight_; }
    // The value drawn 14 below the top: 10 at least, 1.25 × the highest point, 12.5 without points.
    double scaleTop() const { return scaleTop_; }

    double x(double moment) const;
    double y(double value) const;
    QPointF point(double moment, double value) const;
    // The centre of a marker's circle: a little above its place on the curve, never cut off at an edge.
    QPointF markerCentre(double moment, double value) const;
    // Where a weekday label is centred for a midnight, and where "Now" is.
    QPointF dayLabelCentre(double midnight) const;
    QPointF nowLabelCentre() const;

    // Local midnights after `from` and more than five hours before `until`, one calendar day apart (so a
    // day of a daylight-saving change keeps its midnight).
    static std::vector<double> dayStarts(double from, double until, const Calendar& calendar);

private:
    double from_;
    double width_;
    double height_;
    double span_;
    double plotHeight_;
    double scaleTop_;
};

} // namespace quorvel
