#pragma once
// The folder the app shares with the widget host and the shortcut command. A program names the shared group
// it belongs to (the team of our build followed by ".app.vennicot.shared"); on Linux that group's folder is
// $XDG_DATA_HOME/Quorvel/shared, kept private to the user (0700).

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::SharedFolder {

// The shared group of this build: from the team of the running program's identity note; absent for a build
// without a team.
std::optional<std::string> ownGroup();

// The folder of `group` when it is the group of `team` (our build's team); absent for any other group or
// without a team, so a program of another build never reads or writes our files.
std::optional<std::filesystem::path> container(const std::string& group,
                                               const std::optional<std::string>& team);

} // namespace quorvel::SharedFolder
