#pragma once
// Named switches for parts of the engine that lean on a system source which may be missing or broken on a
// given machine. Each has a built-in default that the settings key "flag.<name>" can override.

#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <string>

namespace quorvel {

enum class FeatureFlag {
    responsibilityAPI,
    agxClients,
    aneClients,
    clpcPower,
    smcRead,
    hidTemps,
    fanControl,
    powerlogImport,
    nettop,
    skylightHung,
    airpodsCache,
    browserTabs,
    aiLimits,
    volumeMixer,
};

template <> struct RawValues<FeatureFlag> {
    static constexpr std::array<std::pair<FeatureFlag, std::string_view>, 14> table{{
        {FeatureFlag::responsibilityAPI, "responsibilityAPI"},
        {FeatureFlag::agxClients, "agxClients"},
        {FeatureFlag::aneClients, "aneClients"},
        {FeatureFlag::clpcPower, "clpcPower"},
        {FeatureFlag::smcRead, "smcRead"},
        {FeatureFlag::hidTemps, "hidTemps"},
        {FeatureFlag::fanControl, "fanControl"},
        {FeatureFlag::powerlogImport, "powerlogImport"},
        {FeatureFlag::nettop, "nettop"},
        {FeatureFlag::skylightHung, "skylightHung"},
        {FeatureFlag::airpodsCache, "airpodsCache"},
        {FeatureFlag::browserTabs, "browserTabs"},
        {FeatureFlag::aiLimits, "aiLimits"},
        {FeatureFlag::volumeMixer, "volumeMixer"},
    }};
};

// Whether the switch is on when no setting overrides it.
constexpr bool defaultValue(FeatureFlag flag)
{
    switch (flag) {
    case FeatureFlag::responsibilityAPI:
    case FeatureFlag::agxClients:
    case FeatureFlag::aneClients:
    case FeatureFlag::smcRead:
    case FeatureFlag::hidTemps:
    case FeatureFlag::powerlogImport:
    case FeatureFlag::nettop:
    case FeatureFlag::volumeMixer:
        return true;
    default:
        return false;
    }
}

// The settings key that overrides the switch: "flag." and its raw value.
inline std::string settingsKey(FeatureFlag flag)
{
    return SettingKeys::flagKey(rawValue(flag));
}

} // namespace quorvel
