/*
 * Chooses among texts by their measured widths alone, preferring earlier entries over wider ones.
 */
#include "QuorvelApp/Design/TextFit.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

TextFit TextFit::choose(const std::vector<double>& widths, double available, double minimumScale)
{
    if (widths.empty())
        return {};
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (widths[i] <= available)
            return {static_cast<int>(i), 1};
    const int last = static_cast<int>(widths.size()) - 1;
    const double width = widths.back();
    // Catches values that would make the division meaningless, including NaN, which also fails the
    // comparisons above.
    if (!(width > 0) || !std::isfinite(available) || available <= 0)
        return {last, minimumScale};
    // Widths {120, 100} with 80 available and a minimum of 0.7 give choice 1 at scale 0.8.
    return {last, std::clamp(available / width, minimumScale, 1.0)};
}

} // namespace quorvel
