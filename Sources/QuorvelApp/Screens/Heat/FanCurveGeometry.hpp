#pragma once
// Where the fan-curve editor draws things and what a drag or a key press does to the curve. Qt-free: the
// editor is a thin painter and pointer handler over these functions.
//
// The plot runs from 30 °C at its left edge to 100 °C at its right edge, and from share 0 at the bottom to
// share 1 at the top; 38 is left free at the left for speed labels, 22 above, 8 at the right and 20 below
// for temperature labels.

#include "QuorvelCore/Fans/FanCurve.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::fanCurve {

inline constexpr double lowCelsius = 30;
inline constexpr double highCelsius = 100;
// A keyboard or assistive step of a handle's share.
inline constexpr double step = 0.05;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Plot {
    double x = 38;
    double y = 22;
    double width = 10;
    double height = 10;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double xOf(double celsius) const;
    double yOf(double share) const;
    Point at(double celsius, double share) const { return {xOf(celsius), yOf(share)}; }
};

// The plot inside an editor of `width` × `height`, never under 10 × 10.
Plot plot(double width, double height);

// The fans' speed range, in rpm.
struct SpeedRange {
    double min = 0;
    double max = 0;
    double rpm(double share) const;
};

// "1.2k", "2k": the speed to the nearest 100 in thousands.
std::string shortSpeed(double rpm);

// The grid's labels: a speed at the left of each of the shares 0, 0.5 and 1, a temperature under 40, 60,
// 80 and 100 °C.
struct Label {
    std::string text;
    Point centre;
};
std::vector<Label> speedLabels(const Plot& plot, const SpeedRange& range);
std::vector<Label> temperatureLabels(const Plot& plot);

// The line: flat from the left edge to the first point, through every point, flat to the right edge.
std::vector<Point> line(const Plot& plot, const FanCurve& curve);

// The now marker at the current temperature on the curve, with its label kept 30 inside the plot's edges;
// absent without a temperature within 30…100 °C.
struct NowMarker {
    Point point;
    std::string label; // "Now · 62°"
    Point labelCentre;
};
std::optional<NowMarker> nowMarker(const Plot& plot, const FanCurve& curve, std::optional<double> celsius);

// The bubble over a dragged handle ("65° · 2,400 rpm") and a handle's spoken name and value.
std::string bubble(const FanCurve::Point& point, const SpeedRange& range);
std::string handleName(std::size_t index);
std::string handleValue(const FanCurve::Point& point, const SpeedRange& range);

// A pointer at `location` during a drag of handle `index`: the temperature unrounded, the share rounded to a
// multiple of 0.05; the curve's own limits then keep the point between its neighbours and inside the plot.
double dragShare(const Plot& plot, const Point& location);
FanCurve dragged(const FanCurve& curve, int index, const Plot& plot, const Point& location);
// One step up (or down) of handle `index`'s share at its drawn temperature.
FanCurve stepped(const FanCurve& curve, int index, bool up);

} // namespace quorvel::fanCurve
