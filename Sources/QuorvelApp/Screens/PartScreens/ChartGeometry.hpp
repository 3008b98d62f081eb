#pragma once
// The geometry the part screens' charts share, as plain functions: the plot above an 18-point strip of time
// labels, where a date and a value fall, and what the three time labels say. Dates are Unix seconds.

#include <string>
#include <vector>

namespace quorvel::chartGeometry {

// Points under the plot that carry the time labels, and the gap between plot and labels.
inline constexpr double axisHeight = 18;
inline constexpr double axisGap = 5;
// Points kept free above the highest value.
inline constexpr double headroom = 8;
// Windows up to this long are labelled with times of day, longer ones with weekdays.
inline constexpr double clockLabelLimit = 129600;

// The plot's height in a chart `height` high.
double plotHeight(double height);
// The window's length, at least 1 second.
double span(double from, double to);
// Horizontal position of `date`: dates before `from` on the left edge, dates after `to` beyond the right.
double x(double date, double from, double to, double width);
// Vertical position of a fraction of the scale, clamped to 0…1: 0 on the baseline, 1 `headroom` below the top.
double yOfFraction(double fraction, double plotHeight);

// The three labels of the time axis: the start, the middle, and "Now" or the end.
struct AxisLabels {
    std::string left;
    std::string middle;
    std::string right;
    bool operator==(const AxisLabels&) const = default;
};
// Whether a window is labelled with times of day (else weekday names).
bool labelsWithClockTimes(double from, double to);
// One label: a short time of day, or the abbreviated weekday, by the window's length.
std::string label(double date, double from, double to);
AxisLabels axisLabels(double from, double to, bool endsNow);

} // namespace quorvel::chartGeometry
