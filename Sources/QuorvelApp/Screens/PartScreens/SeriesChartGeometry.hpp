#pragma once
// The series chart's own rules beside the shared chart geometry: values against the chart's top, when the
// empty sentence shows and where the newest-value marker goes. Plain functions, tested without widgets.

#include "QuorvelCore/History/HistoryQueryResults.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace quorvel::seriesChart {

// Vertical position of `value` in a plot `plotHeight` high whose top stands for `top` (taken as at least
// 0.0001): 0 and below on the baseline, `top` and above 8 points below the top edge.
double y(double value, double top, double plotHeight);

// True while no series has more than one point: a line needs two.
bool showsEmptyText(const std::vector<const std::vector<SeriesPoint>*>& series);

// Where the marker sits: on the first series' newest point, only when the chart ends now; absent otherwise.
std::optional<std::pair<double, double>> marker(const std::vector<SeriesPoint>* first, bool endsNow, double from,
                                                double to, double top, double width, double plotHeight);

} // namespace quorvel::seriesChart
