#pragma once

#include <optional>

namespace quorvel {

// The system's thermal state, ordered by raw value; written to JSON as its integer.
enum class ThermalLevel : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

// The level for a thermal state number 0 to 3; absent otherwise.
constexpr std::optional<ThermalLevel> thermalLevelFromRaw(long long raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<ThermalLevel>(raw);
}

} // namespace quorvel
