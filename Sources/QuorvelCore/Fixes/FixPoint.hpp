#pragma once
// The readings of one sampler update that a fix watch compares.

#include "QuorvelCore/Model/Snapshot.hpp"

#include <optional>
#include <string>
#include <unordered_map>

namespace quorvel {

struct FixPoint {
    double uptime = 0;
    double macCPU = 0;
    // Group id -> CPU share, for groups with a share of at least 0.5.
    std::unordered_map<std::string, double> shares;
    std::optional<double> temperature;
    std::optional<double> fanRPM;
    std::optional<double> watts;
    // Minutes to empty, only while on battery with an estimate.
    std::optional<double> batteryMinutes;

    static FixPoint of(const Snapshot& snapshot);

    friend bool operator==(const FixPoint&, const FixPoint&) = default;
};

} // namespace quorvel
