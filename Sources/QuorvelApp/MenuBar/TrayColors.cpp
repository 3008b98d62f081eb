#include "QuorvelApp/MenuBar/TrayColors.hpp"

#include <algorithm>

namespace quorvel::TrayColors {

std::optional<QColor> foreground(const std::vector<std::uint32_t>& values)
{
    if (values.size() < 3)
        return std::nullopt;
    auto channel = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 0xFFFF) >> 8); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

bool panelIsDark(const std::optional<QColor>& trayForeground, Appearance desktop)
{
    if (!trayForeground)
        return desktop == Appearance::dark;
    // Relative luminance of the ink: a light ink is meant for a dark panel.
    const double luminance =
        0.2126 * trayForeground->redF() + 0.7152 * trayForeground->greenF() + 0.0722 * trayForeground->blueF();
    return luminance >= 0.5;
}

} // namespace quorvel::TrayColors
