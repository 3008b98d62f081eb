#pragma once
// The privileged helper's counters for one process, as it sends them to the app in a JSON array. The app
// turns two successive batches into rates for processes it cannot read itself.

#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct ProcessStatsWire {
    std::int32_t pid = 0;
    // Microseconds since 1970, computed as the app computes it (boot time read once per run plus the
    // process's start ticks), so a process has the same key on both sides.
    std::uint64_t startUsec = 0;
    // User plus system CPU time in kernel time units (nanoseconds on Linux).
    std::uint64_t cpuTicks = 0;
    std::uint64_t footprint = 0;
    std::uint64_t energyNJ = 0;
    std::uint64_t diskRead = 0;
    std::uint64_t diskWrite = 0;
    // -1 when the count could not be read.
    std::int32_t threads = -1;

    friend bool operator==(const ProcessStatsWire&, const ProcessStatsWire&) = default;

    json::Value toJson() const;
    // Every one of the eight keys must be present and an integer that fits its field; other keys are
    // ignored.
    static std::optional<ProcessStatsWire> fromJson(const json::Value& value);

    // A batch as compact JSON text ("[]" when empty); absent only if encoding fails.
    static std::optional<std::string> encodeBatch(const std::vector<ProcessStatsWire>& batch);
    // A batch from JSON text: the top level must be an array, and one bad record rejects the whole batch.
    static std::optional<std::vector<ProcessStatsWire>> decodeBatch(std::string_view text);
};

} // namespace quorvel
