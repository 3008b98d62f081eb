#pragma once
// Which ink the panel needs. An X11 system tray may announce the colours its icons should use in the
// property _NET_SYSTEM_TRAY_COLORS of its manager window: twelve 32-bit values, the 16-bit red, green and
// blue of the foreground, then of error, warning and success colours. A light foreground means a dark panel.
// A tray that announces nothing follows the desktop's colour scheme.

#include "QuorvelApp/Design/Appearance.hpp"

#include <QColor>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel::TrayColors {

// The foreground colour of the property's values; absent when there are fewer than three.
std::optional<QColor> foreground(const std::vector<std::uint32_t>& values);

// Dark when the tray's foreground is light; without one, when the desktop is dark.
bool panelIsDark(const std::optional<QColor>& trayForeground, Appearance desktop);

// The property as the tray of this display's default screen announces it, read over the X connection the
// app already has; absent off X11, without a tray, or when the tray announces nothing.
std::optional<std::vector<std::uint32_t>> readAnnounced();

} // namespace quorvel::TrayColors
