#pragma once

#include "QuorvelCore/Model/Hashing.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// One stretch of trouble shown in history (table `incident`). Dates are Unix seconds; `end` is empty while
// the incident is open. `appName` and `bundlePath` are read from the app row, never written.
struct Incident {
    std::optional<std::int64_t> id;
    double start = 0;
    std::optional<double> end;
    std::string rule;
    std::optional<std::string> appKey;
    std::optional<std::string> appName;
    std::optional<std::string> bundlePath;
    int state = 0;
    std::optional<double> peakValue;
    std::optional<std::string> peakMetric;
    std::string title;
    int source = 0;

    // Seconds from start to end; 0 while open.
    double duration() const { return end ? *end - start : 0; }

    bool operator==(const Incident&) const = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::Incident> {
    std::size_t operator()(const quorvel::Incident& i) const noexcept
    {
        return quorvel::hashing::values(i.id, i.start, i.end, i.rule, i.appKey, i.appName, i.bundlePath,
                                        i.state, i.peakValue, i.peakMetric, i.title, i.source);
    }
};
