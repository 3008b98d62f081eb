/*
 * Holds one minute of machine-wide readings as a plain value that can be compared and hashed.
 * Optional fields keep a missing reading apart from a measured zero, while the others start at
 * zero or false.
 */
#pragma once

#include "QuorvelCore/Model/Hashing.hpp"

#include <cstdint>
#include <optional>

namespace quorvel {

// The whole machine in one minute (table `system_minute`).
struct SystemMinute {
    std::int64_t t = 0;
    double cpu = 0;
    double user = 0;
    double system = 0;
    double load1 = 0;
    std::int64_t memUsed = 0;
    int pressure = 0;
    std::int64_t swapUsed = 0;
    std::int64_t compressed = 0;
    std::optional<double> gpu;
    std::optional<double> tempCPU;
    // Stored in place of `tempCPU` when present: the hottest reading of the minute.
    std::optional<double> tempMax;
    std::optional<int> fanMax;
    std::optional<double> powerW;
    std::optional<double> battery;
    bool onBattery = false;
    std::int64_t netIn = 0;
    std::int64_t netOut = 0;
    int thermal = 0;

    bool operator==(const SystemMinute&) const = default;
};

} // namespace quorvel

// Equality is defaulted and picks up new fields by itself, but this list is written by hand.
// Extend it along with the struct, or minutes differing only in the new field will share a hash.
template <> struct std::hash<quorvel::SystemMinute> {
    std::size_t operator()(const quorvel::SystemMinute& s) const noexcept
    {
        return quorvel::hashing::values(s.t, s.cpu, s.user, s.system, s.load1, s.memUsed, s.pressure,
                                        s.swapUsed, s.compressed, s.gpu, s.tempCPU, s.tempMax, s.fanMax,
                                        s.powerW, s.battery, s.onBattery, s.netIn, s.netOut, s.thermal);
    }
};
