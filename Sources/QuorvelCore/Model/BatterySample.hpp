#pragma once
// The machine's own battery.

#include <optional>

namespace quorvel {

struct BatterySample {
    double percent = 0;
    bool isCharging = false;
    bool onBattery = false;
    bool isFull = false;
    // Absent when not on battery or without an estimate of at least one minute.
    std::optional<int> minutesToEmpty;
    // Absent when on battery or without an estimate of at least one minute.
    std::optional<int> minutesToFull;
    std::optional<int> cycles;
    // Maximum capacity as a percentage of the design capacity, at most 100.
    std::optional<double> healthPercent;
    // Wall-clock seconds since 1970 at which the current stretch on battery began; carried by the pass.
    std::optional<double> unpluggedAt;
    std::optional<double> percentAtUnplug;
    // True when the stretch began while this run was already reading the battery.
    bool sawUnplug = false;

    friend bool operator==(const BatterySample&, const BatterySample&) = default;
};

} // namespace quorvel
