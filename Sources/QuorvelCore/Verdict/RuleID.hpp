#pragma once
// The five rules of the verdict engine. Written to JSON as the raw value text.

#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

namespace quorvel {

enum class RuleID { cpuCulprit, memoryPressure, heat, batteryDrain, diskSpace };

template <> struct RawValues<RuleID> {
    static constexpr std::array<std::pair<RuleID, std::string_view>, 5> table{{
        {RuleID::cpuCulprit, "cpuCulprit"},
        {RuleID::memoryPressure, "memoryPressure"},
        {RuleID::heat, "heat"},
        {RuleID::batteryDrain, "batteryDrain"},
        {RuleID::diskSpace, "diskSpace"},
    }};
};

// As JSON a rule id is its raw value text; reading accepts only the five raw values, exactly.
inline json::Value toJson(RuleID rule)
{
    return std::string(rawValue(rule));
}

inline std::optional<RuleID> ruleIDFromJson(const json::Value& value)
{
    auto text = json::asString(value);
    return text ? fromRaw<RuleID>(*text) : std::nullopt;
}

} // namespace quorvel
