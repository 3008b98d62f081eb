#pragma once
// The identity of one process across passes: a reused process id gets a new key because its start differs.

#include "QuorvelShared/Json.hpp"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

struct ProcessKey {
    std::int32_t pid = 0;
    // Start time in microseconds since 1970-01-01 00:00 UTC.
    std::uint64_t start = 0;

    friend bool operator==(const ProcessKey&, const ProcessKey&) = default;
    friend auto operator<=>(const ProcessKey&, const ProcessKey&) = default;

    json::Value toJson() const;
    static std::optional<ProcessKey> fromJson(const json::Value& value);
};

} // namespace quorvel

template <> struct std::hash<quorvel::ProcessKey> {
    size_t operator()(const quorvel::ProcessKey& key) const noexcept
    {
        std::uint64_t mixed = key.start * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(key.pid);
        return std::hash<std::uint64_t>{}(mixed ^ (mixed >> 29));
    }
};
