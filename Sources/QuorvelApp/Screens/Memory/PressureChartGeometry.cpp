/*
 * Supplies the pressure chart's vertical mapping, stretch colours and half-mark text as stateless
 * functions.
 */
#include "QuorvelApp/Screens/Memory/PressureChartGeometry.hpp"

#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"
#include "QuorvelCore/Format/Format.hpp"

#include <cmath>

namespace quorvel::pressureChart {

double y(double used, double total, double plotHeight)
{
    const double fraction = total > 1 ? used / total : used;
    return chartGeometry::yOfFraction(fraction, plotHeight);
}

StretchColour stretchColour(int newerPressure)
{
    return newerPressure < 1 ? StretchColour::green : StretchColour::orange;
}

std::string halfMark(double total)
{
    // A total that is not finite or not positive counts as zero. The bound below 1.8e19 keeps the
    // cast within 64 bits, since converting a larger double would be undefined.
    const double half = std::isfinite(total) && total > 0 ? std::floor(total * 0.5) : 0;
    std::string text = Format::memory(half < 1.8e19 ? static_cast<std::uint64_t>(half) : 0);
    for (auto found = text.find(".0"); found != std::string::npos; found = text.find(".0"))
        text.erase(found, 2);
    return text;
}

} // namespace quorvel::pressureChart
