/*
 * Checks how a desktop list and a lookup of installed programs turn into the command that opens
 * the autostart settings. The lookup answers from a fixed set, so the results do not depend on
 * what the machine running the tests has installed.
 */
#include "QuorvelCore/Startup/AutostartSettings.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

TEST(AutostartSettings, TheFirstDesktopWithAnInstalledSettingsProgram)
{
    const std::set<std::string> installed = {"gnome-session-properties", "xfce4-session-settings", "kcmshell5"};
    auto find = [&](const std::string& name) -> std::optional<std::string> {
        if (installed.count(name))
            return "/usr/bin/" + name;
        return std::nullopt;
    };
    using Arguments = std::vector<std::string>;
    struct Case {
        const char* desktops;
        std::optional<Arguments> command;
    };
    // Desktops are tried from left to right, without regard to case, and one that yields no
    // installed program passes the turn on. Hyprland:MATE:XFCE thus ends at XFCE's program.
    const std::vector<Case> cases = {
        {"ubuntu:GNOME", Arguments{"/usr/bin/gnome-session-properties"}},
        {"gnome", Arguments{"/usr/bin/gnome-session-properties"}},
        {"XFCE", Arguments{"/usr/bin/xfce4-session-settings"}},
        // Plasma's own settings program is missing, so the older module runner opens the page.
        {"KDE", Arguments{"/usr/bin/kcmshell5", "autostart"}},
        {"MATE", std::nullopt}, // its program is not installed
        {"Hyprland:MATE:XFCE", Arguments{"/usr/bin/xfce4-session-settings"}},
        {"", std::nullopt},
        {"sway", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktops);
        EXPECT_EQ(AutostartSettings::command(c.desktops, find), c.command);
    }
}

} // namespace
} // namespace quorvel
