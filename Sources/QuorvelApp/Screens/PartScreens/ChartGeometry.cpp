/*
 * Maps dates and fractions to positions in a chart and picks its time labels. x and axisLabels
 * both take the window's length from span, so points and labels share one scale.
 */
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::chartGeometry {

double plotHeight(double height)
{
    return height - axisHeight;
}

double span(double from, double to)
{
    const double length = to - from;
    // An infinite, NaN, reversed or empty window becomes 1 second, so x does not divide by zero.
    return std::isfinite(length) && length > 1 ? length : 1;
}

double x(double date, double from, double to, double width)
{
    return width * std::max(0.0, date - from) / span(from, to);
}

double yOfFraction(double fraction, double plotHeight)
{
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Y grows downwards: in a plot 100 high, 0 lies at 100, 0.5 at 54 and 1 at 8.
    return plotHeight - (plotHeight - headroom) * f;
}

bool labelsWithClockTimes(double from, double to)
{
    // The limit is 36 hours and inclusive.
    return to - from <= clockLabelLimit;
}

std::string label(double date, double from, double to)
{
    return labelsWithClockTimes(from, to) ? clockTime::shortTime(date) : clockTime::weekday(date);
}

AxisLabels axisLabels(double from, double to, bool endsNow)
{
    return {label(from, from, to), label(from + span(from, to) / 2, from, to),
            endsNow ? tr("Now") : label(to, from, to)};
}

} // namespace quorvel::chartGeometry
