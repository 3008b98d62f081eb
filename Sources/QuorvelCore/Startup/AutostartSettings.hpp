#pragma once
// The desktop's own settings of what starts at login, which the Startup Items screen offers to open: a
// settings program each desktop names, used only when it is installed. Desktops without one get none, and
// the screen leaves its row out.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::AutostartSettings {

// Whether a program of that name can be started, and from where (an absolute path).
using ProgramFinder = std::function<std::optional<std::string>(const std::string& name)>;

// The argument vector that opens the autostart settings of the first desktop in `currentDesktops` (the
// colon-separated XDG_CURRENT_DESKTOP, "ubuntu:GNOME") whose settings program `find` locates.
std::optional<std::vector<std::string>> command(std::string_view currentDesktops, const ProgramFinder& find);

// The same for this session: XDG_CURRENT_DESKTOP and the executable files of /usr/bin and /usr/local/bin.
std::optional<std::vector<std::string>> forThisSession();

} // namespace quorvel::AutostartSettings
