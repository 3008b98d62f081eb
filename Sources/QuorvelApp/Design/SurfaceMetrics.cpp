/*
 * Works out separator and meter geometry from the arguments alone. The drawn fill is clamped while
 * the spoken percentage is not, so 1.5 fills the bar but reads 150.
 */
#include "QuorvelApp/Design/SurfaceMetrics.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::surfaces {

std::optional<QRectF> rowSeparator(bool isFirst, double separatorInset, double rowWidth)
{
    if (isFirst)
        return std::nullopt;
    return QRectF(separatorInset, 0, std::max(0.0, rowWidth - separatorInset), separatorThickness);
}

double meterFraction(double value)
{
    // Infinity counts as empty here, not as full.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return std::min(value, 1.0);
}

double meterFillWidth(double value, double width, double height)
{
    // In a bar 200 wide and 6 high, 0.01 would give 2 and is raised to 6.
    return std::max(height, meterFraction(value) * width);
}

long long meterPercent(double value)
{
    // Dropping the fraction makes 0.999 read 99, not 100.
    const double percent = std::trunc(value * 100);
    // Outside this range (or NaN) the conversion to an integer is undefined.
    if (!std::isfinite(percent) || std::abs(percent) > 9.0e18)
        return 0;
    return static_cast<long long>(percent);
}

std::string meterAccessibilityValue(double value)
{
    return trf("%lld percent", meterPercent(value));
}

} // namespace quorvel::surfaces
