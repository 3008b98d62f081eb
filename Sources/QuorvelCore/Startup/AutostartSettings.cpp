/*
 * Finds the command that opens the desktop's settings of login programs. It goes through the
 * session's desktop names from left to right, looks each up in a fixed table and takes the first
 * entry whose program can be found. The search for programs is passed in, so the choice itself
 * reads neither the environment nor the disk.
 */
#include "QuorvelCore/Startup/AutostartSettings.hpp"

#include <cstdlib>
#include <unistd.h>

namespace quorvel::AutostartSettings {

namespace {

struct Known {
    std::string_view desktop;
    std::vector<std::string> arguments; // the program's name first
};

// Desktop names as XDG_CURRENT_DESKTOP spells them, compared without case.
const std::vector<Known>& known()
{
    // For a desktop listed twice the order is the preference: KDE tries systemsettings first, then
    // kcmshell5.
    static const std::vector<Known> table = {
        {"KDE", {"systemsettings", "kcm_autostart"}},
        {"KDE", {"kcmshell5", "autostart"}},
        {"GNOME", {"gnome-session-properties"}},
        {"Unity", {"gnome-session-properties"}},
        {"XFCE", {"xfce4-session-settings"}},
        {"MATE", {"mate-session-properties"}},
        {"X-Cinnamon", {"cinnamon-settings", "startup"}},
        {"LXQt", {"lxqt-config-session"}},
    };
    return table;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters by hand, so the result does not depend on the process locale as
        // tolower would.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<std::string>> command(std::string_view currentDesktops, const ProgramFinder& find)
{
    while (!currentDesktops.empty()) {
        const auto colon = currentDesktops.find(':');
        const std::string_view desktop = currentDesktops.substr(0, colon);
        // "ubuntu:GNOME" gives ubuntu, which no entry matches, then GNOME. Without a further colon
        // the rest becomes empty, which ends the loop.
        currentDesktops = colon == std::string_view::npos ? std::string_view() : currentDesktops.substr(colon + 1);
        for (const Known& entry : known()) {
            if (!sameName(entry.desktop, desktop))
                continue;
            if (auto path = find(entry.arguments.front())) {
                // Works on a copy, as the table is shared by later calls; the bare name is then
                // replaced by the path found.
                std::vector<std::string> arguments = entry.arguments;
                arguments.front() = *path;
                return arguments;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> forThisSession()
{
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    // Only the system's own folders: a program of that name planted earlier in PATH is never started.
    return command(desktops ? desktops : "", [](const std::string& name) -> std::optional<std::string> {
        for (const char* folder : {"/usr/bin/", "/usr/local/bin/"}) {
            std::string path = folder + name;
            if (access(path.c_str(), X_OK) == 0)
                return path;
        }
        return std::nullopt;
    });
}

} // namespace quorvel::AutostartSettings
