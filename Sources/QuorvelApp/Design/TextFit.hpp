#pragma once
// Picks what a tile can show in the width it has: the first of several texts that fits at its natural size,
// else the last one shrunk, but never below a minimum scale (past that it is cut at the end).

#include <vector>

namespace quorvel {

struct TextFit {
    int choice = 0;
    double scale = 1;

    friend bool operator==(const TextFit&, const TextFit&) = default;

    // `widths` are the natural widths of the choices, in order; none fits an empty list.
    static TextFit choose(const std::vector<double>& widths, double available, double minimumScale);
};

} // namespace quorvel
