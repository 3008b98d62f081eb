#pragma once
// The privileged helper's two newest batches of process counters, keyed by process id, with the uptime at
// which each arrived. Rates of processes the app cannot read itself are differences between the two.

#include "QuorvelShared/ProcessStatsWire.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quorvel {

struct HelperBatches {
    using Batch = std::unordered_map<std::int32_t, ProcessStatsWire>;

    Batch now;
    Batch before;
    // Uptime nanoseconds of each batch's arrival.
    std::uint64_t nowAt = 0;
    std::uint64_t beforeAt = 0;

    // An empty list empties both batches (the helper stopped) and keeps the times; otherwise the newest
    // batch becomes the older one and `stats` the newest, a later record of a pid replacing an earlier one.
    void apply(const std::vector<ProcessStatsWire>& stats, std::uint64_t arrivalNS);
};

} // namespace quorvel
