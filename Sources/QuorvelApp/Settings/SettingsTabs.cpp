/*
 * Holds the fixed tab table and maps between a tab's index, used by the window, and its
 * identifier, used in the store.
 */
#include "QuorvelApp/Settings/SettingsTabs.hpp"

#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"

namespace quorvel::SettingsTabs {

const std::array<SettingsTab, 6>& all()
{
    // The position is the index, so the `integrations` constant must match a new order. Renaming
    // an identifier makes a stored choice of that tab fall back to General.
    static const std::array<SettingsTab, 6> tabs{{
        {"general", "General", "gearshape"},
        {"menubar", "Menu Bar", "menubar.rectangle"},
        {"alerts", "Alerts", "bell"},
        {"privacy", "Privacy", "lock"},
        {"helper", "Helper", "checkmark.shield"},
        {"integrations", "Integrations", "link"},
    }};
    return tabs;
}

std::size_t selected(const SettingsStore& store)
{
    const std::string identifier = SettingKeys::settingsTab.read(store);
    for (std::size_t i = 0; i < all().size(); ++i)
        if (all()[i].identifier == identifier)
            return i;
    return 0;
}

void select(SettingsStore& store, std::size_t index)
{
    // An index past the end is ignored and the stored tab stays.
    if (index < all().size())
        SettingKeys::settingsTab.write(store, all()[index].identifier);
}

bool takeLaunchArgument(SettingsStore& store)
{
    const std::optional<std::string> tab = store.launchArgument("qv.settings");
    if (!tab)
        return false;
    // Written without a check against the table; selected() turns an unknown name into 0.
    SettingKeys::settingsTab.write(store, *tab);
    return true;
}

} // namespace quorvel::SettingsTabs
