#pragma once
// The three health states, ordered: a larger state is a worse one. Written to JSON as the bare raw value.

#include "QuorvelShared/Json.hpp"

#include <optional>
#include <string>

namespace quorvel {

enum class HealthState : int { allGood = 0, needsLook = 1, actNow = 2 };

// The state for 0, 1 or 2; absent otherwise.
constexpr std::optional<HealthState> healthStateFromRaw(long long raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<HealthState>(raw);
}

// "All good", "Needs a look" or "Act now" in the current language, looked up on every call.
std::string word(HealthState state);

// As JSON a state is its bare raw value. Reading accepts only the integers 0, 1 and 2 (not 1.0, "1" or true),
// so a record holding anything else fails to decode.
json::Value toJson(HealthState state);
std::optional<HealthState> healthStateFromJson(const json::Value& value);

} // namespace quorvel
