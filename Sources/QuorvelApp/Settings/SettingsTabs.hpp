#pragma once
// The settings window's six tabs, in order, and which one the window shows: the tab last shown, kept under
// "settings.tab", or General when that names no tab. A launch argument "-qv.settings <tab>" names the tab to
// open on; it is written to "settings.tab" like a switch by hand, and nothing else of the launch arguments is.

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvel {

class SettingsStore;

struct SettingsTab {
    std::string_view identifier;
    std::string_view title;
    std::string_view symbol;
};

namespace SettingsTabs {

inline constexpr std::size_t integrations = 5;

const std::array<SettingsTab, 6>& all();
// The index of the stored tab; General (0) when absent or unknown.
std::size_t selected(const SettingsStore& store);
void select(SettingsStore& store, std::size_t index);
// Writes the text of the "qv.settings" launch argument to "settings.tab"; true when there was one, so the
// window should open.
bool takeLaunchArgument(SettingsStore& store);

} // namespace SettingsTabs
} // namespace quorvel
