#pragma once
// What the history queries return.

#include "QuorvelCore/History/AppRecord.hpp"
#include "QuorvelCore/Model/Hashing.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace quorvel {

// What a series measures.
enum class HistoryMetric { cpu, memory, energy, heat, systemCPU, battery };

template <> struct RawValues<HistoryMetric> {
    static constexpr std::array<std::pair<HistoryMetric, std::string_view>, 6> table{{
        {HistoryMetric::cpu, "cpu"},
        {HistoryMetric::memory, "memory"},
        {HistoryMetric::energy, "energy"},
        {HistoryMetric::heat, "heat"},
        {HistoryMetric::systemCPU, "systemCPU"},
        {HistoryMetric::battery, "battery"},
    }};
};

// One point of a series: the start of its bucket (Unix seconds) and its value.
struct SeriesPoint {
    double date = 0;
    double value = 0;
    bool operator==(const SeriesPoint&) const = default;
};

// One app's total over a window.
struct AppTotal {
    AppRecord app;
    double cpuSeconds = 0;
    double energyMJ = 0;
    bool operator==(const AppTotal&) const = default;
};

// The whole machine's CPU in one recorded minute and each recorded app's share of the machine, in percent.
struct CPUMinute {
    double start = 0;
    double total = 0;
    std::vector<std::pair<std::string, double>> shares;
    bool operator==(const CPUMinute&) const = default;
};

struct CPUBucket {
    double start = 0;
    double cpuSeconds = 0;
    bool operator==(const CPUBucket&) const = default;
};

struct HistoryCoverage {
    double oldest = 0;
    double newest = 0;
    bool operator==(const HistoryCoverage&) const = default;
};

struct PressureMinutes {
    long long normal = 0;
    long long warning = 0;
    long long critical = 0;
    bool operator==(const PressureMinutes&) const = default;
};

// The minutes recorded in one bucket that starts at `start`.
struct RecordedMinutes {
    double start = 0;
    long long minutes = 0;
    bool operator==(const RecordedMinutes&) const = default;
};

struct MemoryPoint {
    double date = 0;
    double used = 0;
    int pressure = 0;
    bool operator==(const MemoryPoint&) const = default;
};

struct NetworkTotals {
    double down = 0;
    double up = 0;
    bool operator==(const NetworkTotals&) const = default;
};

struct NetworkSeries {
    std::vector<SeriesPoint> down;
    std::vector<SeriesPoint> up;
    bool operator==(const NetworkSeries&) const = default;
};

struct DayBytes {
    double day = 0;
    double bytes = 0;
    bool operator==(const DayBytes&) const = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::SeriesPoint> {
    std::size_t operator()(const quorvel::SeriesPoint& p) const noexcept
    {
        return quorvel::hashing::values(p.date, p.value);
    }
};

template <> struct std::hash<quorvel::AppTotal> {
    std::size_t operator()(const quorvel::AppTotal& t) const noexcept
    {
        return quorvel::hashing::values(t.app, t.cpuSeconds, t.energyMJ);
    }
};
