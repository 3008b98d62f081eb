/*
 * Carries one app's use of the machine in one minute to the table of minute rows. Optional
 * readings stay empty when not measured, which is kept apart from a measured 0.
 */
#pragma once

#include "QuorvelCore/Model/Hashing.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// One app in one minute (table `sample_minute`). `source`: 0 recorded live, 1 imported.
struct MinuteSample {
    std::string appKey;
    // Unix seconds at the start of the minute; the import writes multiples of 60.
    std::int64_t t = 0;
    std::int64_t cpuNS = 0;
    std::optional<std::int64_t> energyMJ;
    std::optional<std::int64_t> gpuNS;
    std::optional<std::int64_t> aneMJ;
    std::optional<std::int64_t> memAvg;
    std::optional<std::int64_t> memMax;
    std::optional<std::int64_t> diskRead;
    std::optional<std::int64_t> diskWrite;
    std::optional<std::int64_t> wakeups;
    int source = 0;

    bool operator==(const MinuteSample&) const = default;
};

} // namespace quorvel

// Lists the fields by hand, so a new one must be added here too.
template <> struct std::hash<quorvel::MinuteSample> {
    std::size_t operator()(const quorvel::MinuteSample& m) const noexcept
    {
        return quorvel::hashing::values(m.appKey, m.t, m.cpuNS, m.energyMJ, m.gpuNS, m.aneMJ, m.memAvg,
                                        m.memMax, m.diskRead, m.diskWrite, m.wakeups, m.source);
    }
};
