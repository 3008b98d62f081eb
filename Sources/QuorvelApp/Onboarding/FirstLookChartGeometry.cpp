/*
 * Turns moments and CPU values into chart positions, with y growing downwards. The constructor
 * fixes the span and scale, which the position methods then share; dayStarts needs no chart.
 */
#include "QuorvelApp/Onboarding/FirstLookChartGeometry.hpp"

#include <algorithm>

namespace quorvel {

FirstLookChartGeometry::FirstLookChartGeometry(const FirstLook& look, double width, double height)
    : from_(look.from), width_(width), height_(height), span_(std::max(1.0, look.until - look.from)),
      plotHeight_(height - labelBand)
{
    if (look.points.empty()) {
        scaleTop_ = 12.5;
    } else {
        double highest = 0;
        for (const FirstLook::Point& point : look.points)
            highest = std::max(highest, point.cpuPercent);
        // A highest point of 40 gives 50; one of 6 gives 7.5, raised to 10.
        scaleTop_ = std::max(10.0, 1.25 * highest);
    }
}

double FirstLookChartGeometry::x(double moment) const
{
    return width_ * (moment - from_) / span_;
}

double FirstLookChartGeometry::y(double value) const
{
    // With a plot height of 100 and a top of 50, 40 lands at 100 - 86 × 0.8 = 31.2. Values above
    // the top stay at 14.
    return plotHeight_ - (plotHeight_ - headroom) * std::min(1.0, value / scaleTop_);
}

QPointF FirstLookChartGeometry::point(double moment, double value) const
{
    return {x(moment), y(value)};
}

QPointF FirstLookChartGeometry::markerCentre(double moment, double value) const
{
    const double radius = markerDiameter / 2;
    const double cx = std::min(std::max(radius, x(moment)), width_ - radius);
    const double cy = std::max(radius, y(value) - 4);
    return {cx, cy};
}

QPointF FirstLookChartGeometry::dayLabelCentre(double midnight) const
{
    return {std::min(width_ - 12, x(midnight) + 12), plotHeight_ + 11};
}

QPointF FirstLookChartGeometry::nowLabelCentre() const
{
    return {width_ - 12, plotHeight_ + 11};
}

std::vector<double> FirstLookChartGeometry::dayStarts(double from, double until, const Calendar& calendar)
{
    std::vector<double> starts;
    std::optional<double> day = calendar.startOfDay(from);
    // A guard against a calendar that does not move forward; a first look spans a few days.
    for (int steps = 0; day && *day < until && steps < 400; ++steps) {
        // With an end at 04:00, that day's midnight is only four hours away and is left out.
        if (*day > from && until - *day > quietBeforeEnd)
            starts.push_back(*day);
        const std::optional<double> next = calendar.addingDays(*day, 1);
        if (!next || *next <= *day)
            break;
        // Snapped to midnight again, in case adding a day across a clock change lands beside it.
        day = calendar.startOfDay(*next);
    }
    return starts;
}

} // namespace quorvel
