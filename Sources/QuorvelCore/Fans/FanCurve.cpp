/*
 * Builds, repairs and reads the four-point fan curve. Point lists given from outside go through
 * the public constructor and normalize, which repairs small faults and swaps an unusable list for
 * the standard points. moving edits a copy and passes it through the same constructor, and
 * fromJson does so with the list it read. That leaves share with sorted points to interpolate
 * between.
 */
#include "QuorvelCore/Fans/FanCurve.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

FanCurve FanCurve::standard()
{
    // Trusted skips normalize, so these numbers must keep the curve's rules by themselves:
    // normalize falls back on this very list and nothing checks it afterwards.
    return FanCurve({{50, 0}, {65, 0.15}, {78, 0.55}, {90, 1.0}}, Trusted{});
}

FanCurve::FanCurve(std::vector<Point> points) : points_(normalize(std::move(points))) {}

std::vector<FanCurve::Point> FanCurve::normalize(std::vector<Point> points)
{
    // A NaN has to be caught before the sort, since it would break the ordering that the
    // comparison promises, and clamp would let it through.
    bool finite = std::all_of(points.begin(), points.end(),
                              [](const Point& p) { return std::isfinite(p.celsius) && std::isfinite(p.share); });
    if (points.size() != 4 || !finite)
        return standard().points_;
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.celsius < b.celsius; });
    // Goes from cold to hot, so each point is fitted against a neighbour that is already repaired.
    // Four points all at 50 °C become 50, 53, 56 and 59, and shares of 0.5 then 0.2 become 0.5 and
    // 0.5.
    for (std::size_t i = 0; i < points.size(); ++i) {
        Point& point = points[i];
        point.celsius = std::clamp(point.celsius, minimumCelsius, maximumCelsius);
        point.share = std::clamp(point.share, 0.0, 1.0);
        if (i > 0) {
            point.celsius = std::max(point.celsius, points[i - 1].celsius + minimumGap);
            point.share = std::max(point.share, points[i - 1].share);
        }
    }
    // Keeping the gap can push points past the upper limit after they were clamped: 94, 95, 95, 95
    // becomes 94, 97, 100, 103. Points only move upwards here, so checking the last one is enough.
    if (points.back().celsius > maximumCelsius)
        return standard().points_;
    return points;
}

double FanCurve::share(double celsius) const
{
    if (!std::isfinite(celsius) || points_.empty())
        return 0;
    if (celsius <= points_.front().celsius)
        return points_.front().share;
    if (celsius >= points_.back().celsius || points_.size() == 1)
        return points_.back().share;
    // Finds the first point at or above the temperature and interpolates from the one before it.
    // On the standard curve 70 °C lies between 65 and 78, giving 0.15 + 5 × 0.40 / 13, about 0.30.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const Point& later = points_[i];
        if (later.celsius < celsius)
            continue;
        const Point& earlier = points_[i - 1];
        if (later.celsius > earlier.celsius)
            return earlier.share +
                   (celsius - earlier.celsius) * (later.share - earlier.share) / (later.celsius - earlier.celsius);
        return later.share;
    }
    return points_.back().share;
}

FanCurve FanCurve::moving(int index, double celsius, double share) const
{
    if (index < 0 || index >= static_cast<int>(points_.size()) || !std::isfinite(celsius) || !std::isfinite(share))
        return *this;
    const std::size_t at = static_cast<std::size_t>(index);
    // The neighbours stay put and limit the move: point 1 of the standard curve can go from 53 to
    // 75 °C, so a drag to 80 stops at 75.
    double lower = at == 0 ? minimumCelsius : points_[at - 1].celsius + minimumGap;
    double upper = at + 1 == points_.size() ? maximumCelsius : points_[at + 1].celsius - minimumGap;
    double moved = upper < lower ? lower : std::clamp(celsius, lower, upper);
    std::vector<Point> points = points_;
    // Rounding can step slightly over a limit when a neighbour has a fraction. With a neighbour at
    // 50.4 the limit 53.4 rounds to 53, and normalize in the constructor lifts it back to 53.4.
    points[at] = {std::round(moved), std::clamp(share, 0.0, 1.0)};
    // Hotter points are raised and colder ones lowered to the new share, so the dragged point
    // keeps its value. Without the lowering, normalize would raise the dragged point to its colder
    // neighbour instead.
    for (std::size_t i = at + 1; i < points.size(); ++i)
        points[i].share = std::max(points[i].share, points[at].share);
    for (std::size_t i = 0; i < at; ++i)
        points[i].share = std::min(points[i].share, points[at].share);
    return FanCurve(std::move(points));
}

json::Value FanCurve::toJson() const
{
    json::Value list = json::Value::array();
    for (const Point& point : points_)
        list.push_back(json::Value{{"celsius", point.celsius}, {"share", point.share}});
    return json::Value{{"points", list}};
}

std::optional<std::string> FanCurve::encode() const
{
    return json::dump(toJson());
}

std::optional<FanCurve> FanCurve::fromJson(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    std::vector<Point> points;
    const json::Value* list = json::member(value, "points");
    if (list != nullptr && list->is_array()) {
        for (const json::Value& element : *list) {
            auto celsius = json::number(element, "celsius");
            auto share = json::number(element, "share");
            if (!celsius || !share) {
                // Emptying the list makes normalize choose the standard curve. A break alone would
                // keep four good points that happen to stand before a bad fifth one.
                points.clear();
                break;
            }
            points.push_back({*celsius, *share});
        }
    }
    return FanCurve(std::move(points));
}

} // namespace quorvel
