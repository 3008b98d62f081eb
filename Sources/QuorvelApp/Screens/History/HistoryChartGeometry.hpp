#pragma once
// Where the History chart puts things, for one model at one size: dates to x across the whole width, values
// to y with the scale top 30 points under the upper edge and zero on the plot's bottom, markers and time
// labels kept inside the chart, the stretch before installation and the time labels' moments. Pure: no
// painting and no Qt, so every rule is tested as numbers.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/History/HistoryView.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct HistoryChartGeometry {
    // The strip under the plot that holds the time labels.
    static constexpr double labelStrip = 22;
    // Room above the scale top for the markers.
    static constexpr double topRoom = 30;
    static constexpr double pinLift = 16;
    static constexpr double pinInset = 12;

    double width = 0;
    double height = 0;
    double from = 0;
    double to = 0;
    double scaleTop = 1;

    HistoryChartGeometry(double width, double height, const HistoryView& view);

    double plotHeight() const { return height - labelStrip; }
    // Seconds across the chart, at least one.
    double span() const;
    double x(double date) const;
    // Values beyond the scale top sit on the top line; negative ones on the bottom.
    double y(double value) const;

    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // A marker's centre: 16 points above its value, never closer than 12 points to an edge.
    Point pin(double date, double value) const;
    // A time label's centre, kept clear of the edges and of "Now".
    Point tick(double date) const;
    Point now() const { return {width - 12, plotHeight() + 13}; }
    Point middleLabel() const { return {26, y(scaleTop / 2) - 9}; }

    // The stretch imported from the system's own log, before installation: drawn only for the measures the
    // log holds (CPU and energy), when the model has imported days and an installation moment.
    struct Installed {
        double shadeWidth = 0;
        double lineX = 0;
        bool captionShown = false;
        Point label;
        friend bool operator==(const Installed&, const Installed&) = default;
    };
    std::optional<Installed> installed(const HistoryView& view) const;
};

namespace historyChart {

enum class TickStyle { hour, weekday, dayMonth };
struct Tick {
    double date = 0;
    TickStyle style = TickStyle::hour;
    friend bool operator==(const Tick&, const Tick&) = default;
};

// The moments of the bottom labels, from `from` to `to`: every sixth hour for up to 36 hours, else
// midnights a step of 1, 7 or 61 days apart; the last stays clear of "Now".
std::vector<Tick> ticks(double from, double to, const Calendar& calendar);

// The label over the middle grid line: "50%", half the memory ("8 GB"), half the heat scale ("55°"); none
// for energy, which has no unit a person reads.
std::optional<std::string> middleLabel(HistoryMetric metric, double scaleTop);

} // namespace historyChart

} // namespace quorvel
