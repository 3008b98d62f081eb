#pragma once
// The user's fan curve: four points that map a temperature to a share of the fans' speed range. Every curve
// is built through normalize, so it always holds four points sorted by temperature, within 30…95 °C and at
// least 3 °C apart, with shares within 0…1 that never fall.

#include "QuorvelShared/Json.hpp"

#include <optional>
#include <vector>

namespace quorvel {

class FanCurve {
public:
    struct Point {
        double celsius = 0;
        double share = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };

    static constexpr double minimumCelsius = 30;
    static constexpr double maximumCelsius = 95;
    static constexpr double minimumGap = 3;
    static FanCurve standard();

    FanCurve() : FanCurve(standard()) {}
    explicit FanCurve(std::vector<Point> points);

    const std::vector<Point>& points() const { return points_; }
    friend bool operator==(const FanCurve&, const FanCurve&) = default;

    // The points of a valid curve made from `points`, or those of the standard curve.
    static std::vector<Point> normalize(std::vector<Point> points);
    // The share the curve asks for at `celsius` (0 for a temperature that is not finite).
    double share(double celsius) const;
    // The curve with point `index` moved to (celsius, share) within its neighbours, for the editor.
    FanCurve moving(int index, double celsius, double share) const;

    // {"points": [{"celsius": 50, "share": 0}, …]}
    json::Value toJson() const;
    std::optional<std::string> encode() const;
    // Absent only when `value` is not an object; a bad point list becomes the standard curve.
    static std::optional<FanCurve> fromJson(const json::Value& value);

private:
    struct Trusted {};
    FanCurve(std::vector<Point> points, Trusted) : points_(std::move(points)) {}

    std::vector<Point> points_;
};

} // namespace quorvel
