#pragma once
// Whole-machine CPU use since the previous reading.

#include <vector>

namespace quorvel {

struct CPUSample {
    // user + system, percent of the whole machine, 0 to 100.
    double total = 0;
    // Percent in user code, low-priority work included.
    double user = 0;
    double system = 0;
    double load1 = 0;
    // Busy percentage of each core in the system's order; empty when per-core figures were not read.
    std::vector<double> perCore;

    friend bool operator==(const CPUSample&, const CPUSample&) = default;
};

} // namespace quorvel
