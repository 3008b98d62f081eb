/*
 * Keeps each readout's switch and style in the settings store and caches the list of kinds that
 * are on. Switching a kind writes the store, drops the cache and only then calls onChange, so a
 * listener that asks for the list gets the new one. Writes made elsewhere reach the same cache
 * through a store observer. The list is rebuilt on the next call to enabled().
 */
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"

#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"

namespace quorvel {

ReadoutSettings::ReadoutSettings(SettingsStore& settings) : settings_(settings)
{
    // The callback captures this, so the destructor has to remove it. Searching with rfind from
    // position 0 matches the prefix only at the start of the key.
    observer_ = settings_.addObserver([this](const std::string& key) {
        if (key.rfind(SettingKeys::readoutKey(""), 0) == 0)
            enabled_.reset();
    });
}

ReadoutSettings::~ReadoutSettings()
{
    settings_.removeObserver(observer_);
}

ReadoutSettings& ReadoutSettings::shared()
{
    static ReadoutSettings settings(SettingsStore::standard());
    return settings;
}

std::string ReadoutSettings::onKey(ReadoutKind kind)
{
    return SettingKeys::readoutKey(rawValue(kind));
}

std::string ReadoutSettings::styleKey(ReadoutKind kind)
{
    return SettingKeys::readoutStyleKey(rawValue(kind));
}

bool ReadoutSettings::isOn(ReadoutKind kind) const
{
    return SettingKeys::readBool(settings_, onKey(kind), false);
}

void ReadoutSettings::setOn(bool on, ReadoutKind kind)
{
    settings_.set(onKey(kind), json::Value(on));
    enabled_.reset();
    changed();
}

ReadoutStyle ReadoutSettings::style(ReadoutKind kind) const
{
    if (const std::optional<std::string> stored = settings_.string(styleKey(kind)))
        if (const std::optional<ReadoutStyle> style = fromRaw<ReadoutStyle>(*stored))
            return *style;
    return readouts::defaultStyle(kind);
}

void ReadoutSettings::setStyle(ReadoutStyle style, ReadoutKind kind)
{
    settings_.set(styleKey(kind), json::Value(std::string(rawValue(style))));
    changed();
}

bool ReadoutSettings::showStatusIcon() const
{
    return SettingKeys::statusIconShow.read(settings_);
}

const std::vector<ReadoutKind>& ReadoutSettings::enabled() const
{
    // An empty list still counts as cached, so all readouts being off does not cause a reread. The
    // returned reference lasts only until the cache is next dropped.
    if (!enabled_) {
        std::vector<ReadoutKind> kinds;
        for (ReadoutKind kind : readouts::allKinds())
            if (isOn(kind))
                kinds.push_back(kind);
        enabled_ = std::move(kinds);
    }
    return *enabled_;
}

void ReadoutSettings::changed()
{
    if (onChange)
        onChange();
}

} // namespace quorvel
