/*
 * Converts between temperature and share on one side and editor coordinates on the other, and
 * words the labels. plot() fixes the drawing area; xOf() and yOf() map values into it, and
 * dragged() maps a pointer back. Edits return a new curve made by FanCurve::moving(), so the
 * caller's curve stays as it was.
 */
#include "QuorvelApp/Screens/Heat/FanCurveGeometry.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::fanCurve {

namespace {

double clampedShare(double share)
{
    // NaN would pass through std::clamp unchanged, so anything not finite becomes 0.
    return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0;
}

long long dropFraction(double celsius)
{
    // Cuts toward zero, so 64.9 reads 64. The clamp keeps the value within what the integer type
    // can hold.
    return std::isfinite(celsius) ? static_cast<long long>(std::trunc(std::clamp(celsius, -1e6, 1e6))) : 0;
}

} // namespace

double Plot::xOf(double celsius) const
{
    // In a plot 354 wide, 65 °C lies halfway: 38 + 35 / 70 * 354 = 215. Temperatures outside the
    // limits are not clamped.
    return x + (celsius - lowCelsius) / (highCelsius - lowCelsius) * width;
}

double Plot::yOf(double share) const
{
    // Screen y grows downward, so the share is measured up from the bottom edge.
    return maxY() - clampedShare(share) * height;
}

Plot plot(double width, double height)
{
    Plot plot;
    // 46 is the 38 at the left plus 8 at the right; 42 below is 22 above plus 20 under the plot.
    // An editor of 400 × 190 gives a plot of 354 × 148.
    plot.width = std::max(width - 46, 10.0);
    plot.height = std::max(height - 42, 10.0);
    return plot;
}

double SpeedRange::rpm(double share) const
{
    return min + clampedShare(share) * (max - min);
}

std::string shortSpeed(double rpm)
{
    // Rounding to hundreds first lets the whole-thousand test be exact: 1240 gives 12 and "1.2k",
    // while 1960 gives 20 and "2k".
    const double hundreds = std::isfinite(rpm) ? std::round(std::clamp(rpm, -1e12, 1e12) / 100) : 0;
    const double thousands = hundreds / 10;
    if (std::fmod(hundreds, 10) == 0)
        return std::to_string(static_cast<long long>(thousands)) + "k";
    return Format::oneDecimalIn(thousands, Format::locale()) + "k";
}

std::vector<Label> speedLabels(const Plot& plot, const SpeedRange& range)
{
    std::vector<Label> labels;
    for (double share : {0.0, 0.5, 1.0})
        labels.push_back({shortSpeed(range.rpm(share)), {16, plot.yOf(share)}});
    return labels;
}

std::vector<Label> temperatureLabels(const Plot& plot)
{
    std::vector<Label> labels;
    for (long long celsius : {40, 60, 80, 100})
        labels.push_back({trf("%lld", celsius) + "\u00B0", {plot.xOf(static_cast<double>(celsius)), plot.maxY() + 12}});
    return labels;
}

std::vector<Point> line(const Plot& plot, const FanCurve& curve)
{
    const std::vector<FanCurve::Point>& points = curve.points();
    if (points.empty())
        return {};
    std::vector<Point> path{{plot.x, plot.yOf(points.front().share)}};
    for (const FanCurve::Point& point : points)
        path.push_back(plot.at(point.celsius, point.share));
    path.push_back({plot.maxX(), plot.yOf(points.back().share)});
    return path;
}

std::optional<NowMarker> nowMarker(const Plot& plot, const FanCurve& curve, std::optional<double> celsius)
{
    // Written as a negated range check so that NaN, which fails every comparison, also gives no
    // marker.
    if (!celsius || !(*celsius >= lowCelsius && *celsius <= highCelsius))
        return std::nullopt;
    NowMarker marker;
    marker.point = plot.at(*celsius, curve.share(*celsius));
    marker.label = trf("Now \u00B7 %lld", std::llround(*celsius)) + "\u00B0";
    // First raised to the lower limit, then lowered to the upper one, so a very narrow plot keeps the label
    // at its right limit.
    const double x = std::min(std::max(marker.point.x, plot.x + 30), plot.maxX() - 30);
    // The label sits 16 above the point but never higher than y 8: at share 1 the point is at 22,
    // and 6 is raised to 8.
    marker.labelCentre = {x, std::max(marker.point.y - 16, 8.0)};
    return marker;
}

std::string bubble(const FanCurve::Point& point, const SpeedRange& range)
{
    return trf("%lld\u00B0 \u00B7 %@ rpm", dropFraction(point.celsius), Format::rpm(range.rpm(point.share)));
}

std::string handleName(std::size_t index)
{
    return trf("Point %lld", index + 1);
}

std::string handleValue(const FanCurve::Point& point, const SpeedRange& range)
{
    return trf("%lld degrees, %@ rpm", dropFraction(point.celsius), Format::rpm(range.rpm(point.share)));
}

double dragShare(const Plot& plot, const Point& location)
{
    // With the bottom at 170 and a height of 148, a pointer at y 100 gives 0.473, times 20 is
    // 9.46, rounded 9, so 0.45. The result can leave 0 to 1 when the pointer leaves the plot.
    return std::round((plot.maxY() - location.y) / plot.height * 20) / 20;
}

FanCurve dragged(const FanCurve& curve, int index, const Plot& plot, const Point& location)
{
    // The inverse of Plot::xOf().
    const double celsius = (location.x - plot.x) / plot.width * (highCelsius - lowCelsius) + lowCelsius;
    return curve.moving(index, celsius, dragShare(plot, location));
}

FanCurve stepped(const FanCurve& curve, int index, bool up)
{
    // An index without a point returns the curve unchanged, before it is used to read the list.
    if (index < 0 || index >= static_cast<int>(curve.points().size()))
        return curve;
    const FanCurve::Point& point = curve.points()[static_cast<std::size_t>(index)];
    return curve.moving(index, point.celsius, point.share + (up ? step : -step));
}

} // namespace quorvel::fanCurve
