#pragma once
// The five vital tiles of the overview (CPU, memory, temperature, battery or power, storage): each reading
// with a status word in plain language and its tone, worked out from the shown sample alone.

#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Model/SystemSample.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct StatusText {
    std::string text;
    Tone tone = Tone::mute;
    friend bool operator==(const StatusText&, const StatusText&) = default;
};

struct VitalTile {
    std::string label;
    std::string value;
    std::string unit;
    StatusText status;
    Screen screen = Screen::overview;
    // The reading is a word, drawn smaller than a number.
    bool smallValue = false;
    // A shorter status for when the status word does not fit.
    std::optional<std::string> compact;

    friend bool operator==(const VitalTile&, const VitalTile&) = default;

    // "CPU: 42 %. Normal" as assistive technologies read the tile.
    std::string accessibilityLabel() const;
    std::string accessibilityHint() const;
};

namespace vitals {

// Free-space levels, the same as the verdict's disk finding but kept apart from it.
inline constexpr double almostFullBytes = 5'000'000'000;
inline constexpr double gettingFullBytes = 15'000'000'000;
inline constexpr double almostFullFraction = 0.02;
inline constexpr double gettingFullFraction = 0.05;

StatusText cpuStatus(double total, bool hasData);
StatusText memoryStatus(MemoryPressure pressure);
std::string thermalWord(ThermalLevel level);
StatusText heatStatus(const HeatSample& heat);
StatusText batteryStatus(const BatterySample& battery);
StatusText diskStatus(const DiskSample& disk);
// "2,300 rpm": the speed to the nearest hundred with the locale's grouping.
std::string fanSpeed(double rpm);

// The five tiles in order. `hasBattery` says whether the machine has battery hardware at all: without it
// the fourth tile shows the machine's power instead.
std::vector<VitalTile> tiles(const SystemSample& sample, bool hasData, bool hasBattery);

} // namespace vitals
} // namespace quorvel
