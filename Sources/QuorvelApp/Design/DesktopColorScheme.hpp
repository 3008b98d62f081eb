#pragma once
// The appearance the app draws in: "qv.appearance" ("dark" or "light", exactly), else the desktop's
// colour-scheme preference where the desktop portal answers, else light. (Qt 6.4 has no colour-scheme API.)

#include "QuorvelApp/Design/Appearance.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::DesktopColorScheme {

// The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, 0 no preference.
std::optional<Appearance> fromPortalValue(std::optional<std::uint32_t> value);
Appearance choose(const std::optional<std::string>& launchArgument, std::optional<Appearance> desktop);
// Asks org.freedesktop.portal.Settings on the session bus, waiting at most half a second.
std::optional<Appearance> readDesktop();

} // namespace quorvel::DesktopColorScheme
