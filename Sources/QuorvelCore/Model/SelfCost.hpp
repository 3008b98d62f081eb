#pragma once
// What the app itself costs.

#include <cstdint>

namespace quorvel {

struct SelfCost {
    // The app's own CPU, children included, percent of one core over about the last minute.
    double cpuOfOneCore = 0;
    std::uint64_t footprint = 0;

    friend bool operator==(const SelfCost&, const SelfCost&) = default;
};

} // namespace quorvel
