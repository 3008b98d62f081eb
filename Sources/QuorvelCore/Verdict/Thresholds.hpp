#pragma once
// The verdict's levels and hold times. Durations scale with the time-scale factor; levels never do.

#include <cstdint>

namespace quorvel {

struct Thresholds {
    double appShareEnter = 25;       // percent of the whole machine
    double appShareExit = 15;        // also the share from which a group gets a tracker
    double appShareFor = 120;        // s, scaled
    double processEnter = 80;        // percent of one core
    double processExit = 50;         // also the level from which a process gets a tracker
    double processFor = 180;         // s, scaled
    double cpuExitFor = 60;          // s, scaled; also the shortest normal work reported when it ends
    double macCPUActNow = 90;        // whole-machine enter level; exit is 15 below
    double macCPUActNowFor = 300;    // s, scaled
    double pressureWarningFor = 300; // s, scaled
    double pressureCriticalFor = 30; // s, scaled
    double pressureExitFor = 120;    // s, scaled
    double thermalSeriousFor = 60;   // s, scaled
    double fanFractionEnter = 0.75;  // fraction of the fan's range; exit is 0.2 below
    double fanFor = 180;             // s, scaled
    double heatExitFor = 120;        // s, scaled
    double drainEnter = 15;          // percent of charge per hour
    double drainActNow = 20;         // percent per hour
    double drainWindow = 600;        // s, scaled
    double lowBatteryPercent = 10;
    std::uint64_t diskLookBytes = 15'000'000'000ull;
    double diskLookFraction = 0.05;
    std::uint64_t diskActBytes = 5'000'000'000ull;
    double diskActFraction = 0.02;
    double holdBeforeAllGood = 120; // s, scaled
    double holdBeforeLower = 60;    // s, scaled

    // A copy whose thirteen durations are multiplied by `factor`.
    Thresholds scaled(double factor) const;

    friend bool operator==(const Thresholds&, const Thresholds&) = default;
};

} // namespace quorvel
