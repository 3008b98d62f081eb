/*
 * Works out where the series chart puts a value and its marker, and whether it has a line to show,
 * from plain numbers and point lists. The marker uses the same vertical mapping as the lines, so
 * it sits exactly on the newest point.
 */
#include "QuorvelApp/Screens/PartScreens/SeriesChartGeometry.hpp"

#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"

#include <algorithm>

namespace quorvel::seriesChart {

double y(double value, double top, double plotHeight)
{
    // The floor on top prevents a division by zero; a value of 50 against a top of 100 becomes the
    // fraction 0.5.
    return chartGeometry::yOfFraction(value / std::max(top, 0.0001), plotHeight);
}

bool showsEmptyText(const std::vector<const std::vector<SeriesPoint>*>& series)
{
    return std::none_of(series.begin(), series.end(), [](const auto* points) { return points->size() > 1; });
}

std::optional<std::pair<double, double>> marker(const std::vector<SeriesPoint>* first, bool endsNow, double from,
                                                double to, double top, double width, double plotHeight)
{
    if (!endsNow || first == nullptr || first->empty())
        return std::nullopt;
    // The last element counts as the newest, which holds only while the points are ordered oldest
    // first.
    const SeriesPoint& newest = first->back();
    return std::pair{chartGeometry::x(newest.date, from, to, width), y(newest.value, top, plotHeight)};
}

} // namespace quorvel::seriesChart
