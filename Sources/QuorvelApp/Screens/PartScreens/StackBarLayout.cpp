/*
 * Divides a bar's width among values after taking out the gaps between them. Values of 30 and 10
 * in a width of 102 share 100: the first spans 0 to 75, the second 77 to 102.
 */
#include "QuorvelApp/Screens/PartScreens/StackBarLayout.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::stackBar {

std::vector<Span> layout(const std::vector<double>& values, double width)
{
    double sum = 0;
    for (double value : values)
        sum += std::isfinite(value) ? value : 0;
    const double total = sum > 0.0001 ? sum : 0.0001;
    // An empty list is handled apart because size() - 1 is unsigned and would wrap round.
    const double shared = values.empty() ? width : width - gap * double(values.size() - 1);
    std::vector<Span> spans;
    spans.reserve(values.size());
    double x = 0;
    for (double value : values) {
        // A bar narrower than its gaps makes the shared width negative; the clamp then gives zero
        // widths. Values that are not finite count as zero here, as in the sum.
        const double w = std::isfinite(value) ? std::max(0.0, shared * value / total) : 0.0;
        spans.push_back({x, w});
        x += w + gap;
    }
    return spans;
}

} // namespace quorvel::stackBar
