#pragma once
// Where the segments of a stack bar go: widths in proportion to their values, 2 points apart, filling the bar
// whenever the values add up to more than nothing. Qt-free so the sums are tested as plain numbers.

#include <vector>

namespace quorvel::stackBar {

inline constexpr double gap = 2;

struct Span {
    double x = 0;
    double width = 0;
    bool operator==(const Span&) const = default;
};

// One span per value, left to right; a negative value gets no width, all zeros give no visible segment.
std::vector<Span> layout(const std::vector<double>& values, double width);

} // namespace quorvel::stackBar
