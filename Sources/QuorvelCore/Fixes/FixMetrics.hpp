#pragma once
// Averages of the readings over a window around a fix.

#include "QuorvelCore/Model/Hashing.hpp"
#include "QuorvelShared/Json.hpp"

#include <optional>

namespace quorvel {

struct FixMetrics {
    // Whole-machine CPU, percent.
    double macCPU = 0;
    // The subject group's CPU share, percent of the machine.
    double subjectCPU = 0;
    std::optional<double> temperature;
    // The fastest fan.
    std::optional<double> fanRPM;
    // System power.
    std::optional<double> watts;
    // Estimated minutes to empty.
    std::optional<double> batteryMinutes;

    friend bool operator==(const FixMetrics&, const FixMetrics&) = default;

    json::Value toJson() const;
    static std::optional<FixMetrics> fromJson(const json::Value& value);
};

} // namespace quorvel

template <> struct std::hash<quorvel::FixMetrics> {
    std::size_t operator()(const quorvel::FixMetrics& m) const noexcept
    {
        return quorvel::hashing::values(m.macCPU, m.subjectCPU, m.temperature, m.fanRPM, m.watts,
                                        m.batteryMinutes);
    }
};
