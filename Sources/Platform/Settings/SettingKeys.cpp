/*
 * Puts defaults and accepted values on top of the store's typed reads, so callers get a usable
 * value whatever the file holds. Reads filter what was stored, while writes pass the value on
 * unchecked. The readout and flag functions build their key names at run time and follow the same
 * pattern.
 */
#include "Platform/Settings/SettingKeys.hpp"

#include "Platform/Settings/SettingsStore.hpp"

#include <algorithm>

namespace quorvel::SettingKeys {

bool readBool(const SettingsStore& store, std::string_view name, bool fallback)
{
    // The strict read gives nothing for a stored 0, so that reads as true; with the default off,
    // the loose read turns the same 0 into false.
    if (fallback)
        return store.boolean(name).value_or(true);
    return store.boolValue(name);
}

bool BoolKey::read(const SettingsStore& store) const
{
    return readBool(store, name, fallback);
}

void BoolKey::write(SettingsStore& store, bool value) const
{
    store.set(name, json::Value(value));
}

std::string ChoiceKey::read(const SettingsStore& store) const
{
    if (const std::optional<std::string> stored = store.string(name))
        if (std::find(allowed.begin(), allowed.end(), *stored) != allowed.end())
            return *stored;
    return std::string(fallback);
}

void ChoiceKey::write(SettingsStore& store, std::string_view value) const
{
    // A text outside the allowed list is stored as it is, and read then answers with the fallback.
    store.set(name, json::Value(std::string(value)));
}

std::optional<double> NumberKey::read(const SettingsStore& store) const
{
    return store.number(name);
}

void NumberKey::write(SettingsStore& store, double value) const
{
    store.set(name, json::Value(value));
}

std::optional<double> PeriodKey::stored(const SettingsStore& store) const
{
    return store.number(name);
}

double PeriodKey::read(const SettingsStore& store) const
{
    const std::optional<double> value = stored(store);
    // Exact comparison works because 2, 5 and 10 have exact double values. A stored 7 gives 7 from
    // stored() but 2 here with the default fallback.
    if (value && std::find(accepted.begin(), accepted.end(), *value) != accepted.end())
        return *value;
    return fallback;
}

void PeriodKey::write(SettingsStore& store, double seconds) const
{
    store.set(name, json::Value(seconds));
}

std::string readoutKey(std::string_view kind)
{
    return "readout." + std::string(kind);
}

std::string readoutStyleKey(std::string_view kind)
{
    // For "cpu" this gives "readout.cpu.style", beside the on/off key "readout.cpu".
    return readoutKey(kind) + ".style";
}

std::string_view readoutStyleFallback(std::string_view kind)
{
    return kind == "network" || kind == "graphics" ? "graph" : "text";
}

std::string readReadoutStyle(const SettingsStore& store, std::string_view kind)
{
    if (const std::optional<std::string> stored = store.string(readoutStyleKey(kind)))
        if (*stored == "text" || *stored == "graph")
            return *stored;
    return std::string(readoutStyleFallback(kind));
}

std::string flagKey(std::string_view flagName)
{
    return "flag." + std::string(flagName);
}

} // namespace quorvel::SettingKeys
