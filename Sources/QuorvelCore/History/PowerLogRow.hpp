#pragma once

#include "QuorvelCore/Model/Hashing.hpp"

#include <optional>
#include <string>

namespace quorvel {

// One interval of one app in the power log. Times are Unix seconds, energies nanojoules. `end` is always
// after `start`; at least one of `bundleID` and `launchdName` is present, and neither is ever empty.
struct PowerLogRow {
    double start = 0;
    double end = 0;
    std::optional<std::string> bundleID;
    std::optional<std::string> launchdName;
    double cpuSeconds = 0;
    std::optional<double> energyNJ;
    std::optional<double> gpuEnergyNJ;
    std::optional<double> aneEnergyNJ;
    std::optional<double> bytesRead;
    std::optional<double> bytesWritten;
    std::optional<double> wakeups;

    bool operator==(const PowerLogRow&) const = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::PowerLogRow> {
    std::size_t operator()(const quorvel::PowerLogRow& r) const noexcept
    {
        return quorvel::hashing::values(r.start, r.end, r.bundleID, r.launchdName, r.cpuSeconds, r.energyNJ,
                                        r.gpuEnergyNJ, r.aneEnergyNJ, r.bytesRead, r.bytesWritten, r.wakeups);
    }
};
