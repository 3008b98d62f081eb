#pragma once
// The five rules of the verdict engine. Written to JSON as the raw value text.

#include "QuorvelCore/Model/RawValue.hpp"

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

} // namespace quorvel
