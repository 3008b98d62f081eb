#pragma once
// The names the app, the helper and the companion tool agree on, and the folders they keep their files in.
// On Linux the support folder is $XDG_DATA_HOME/Quorvel (~/.local/share/Quorvel) and the folder shared with
// the widgets and shortcuts is "shared" inside it; settings live under $XDG_CONFIG_HOME/Quorvel.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::Identifiers {

inline constexpr std::string_view appBundleID = "app.vennicot.Quorvel";
inline constexpr std::string_view cliIdentifier = "app.vennicot.cli";
inline constexpr std::string_view helperIdentifier = "app.vennicot.helper";
// The helper listens under its own identifier.
inline constexpr std::string_view helperMachService = helperIdentifier;
inline constexpr std::string_view helperPlistName = "app.vennicot.helper.plist";
// Where systemd listens for the helper (its socket unit): a folder only root can write to.
inline constexpr std::string_view helperSocketPath = "/run/quorvel/helper.sock";

// The base folders the others are made from. Tests point them at a temporary tree with overrideBaseFolders.
struct BaseFolders {
    std::filesystem::path dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    std::filesystem::path configHome; // $XDG_CONFIG_HOME, else ~/.config
    bool operator==(const BaseFolders&) const = default;
};

// This user's home folder: $HOME when it is an absolute path, else the password database's entry; absent
// when neither gives one.
std::optional<std::filesystem::path> homeFolder();

// An XDG base folder: `variable` when it is an absolute path, else `home` joined with `fallback` (relative
// values are ignored, as the XDG rules say).
std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& home,
                                std::string_view fallback);

// The folders of this user, from the environment unless overridden. Worked out at each call.
BaseFolders baseFolders();
// Replaces the environment's folders for this process (tests); nullopt goes back to the environment.
void overrideBaseFolders(std::optional<BaseFolders> folders);

// The support folder (history database, verdict file, alert log). Not created here.
std::filesystem::path supportDirectory();
// The history database, directly inside the support folder.
std::filesystem::path historyDatabase();
// The folder shared with the widget host and the shortcut command (widget snapshot, icons). Not created here.
std::filesystem::path sharedDirectory();
// The folder of the settings file.
std::filesystem::path configDirectory();

// The running program's executable, from /proc/self/exe (a " (deleted)" suffix, left when the file was
// replaced while running, is dropped). Absent when unreadable.
std::optional<std::filesystem::path> ownExecutable();
// The bundle's "Contents" folder for a program at `executable` in Contents/MacOS, Contents/Helpers or
// Contents/PlugIns; absent for a program outside a bundle (a test binary, a developer tool).
std::optional<std::filesystem::path> bundleContents(const std::filesystem::path& executable);
// The same for the running program.
std::optional<std::filesystem::path> bundleContents();
// For a developer command in the build tree (build/bin): the bundle the same build wrote beside it
// (build/Quorvel.app/Contents), so the command finds the guide and the bundled tools; absent when there is
// none.
std::optional<std::filesystem::path> buildTreeBundleContents();

// Creates `folder` and any missing parents with mode 0700. An existing folder of this user that others may read
// is narrowed to 0700. The support folder and every folder below it (those under the user's data folder) are
// checked before anything is written in them: each must be a real folder (never a link) that this user owns,
// or none of them is used. False, with the reason in `whyNot`, when the folder cannot be made or must not be
// used.
bool ensurePrivateDirectory(const std::filesystem::path& folder, std::string* whyNot = nullptr);

// The real path behind `folder` (absolute), every link on the way followed: links of root (the system's, as
// where /home is a link) and links of this user that lie in this user's own folders and lead to a folder of
// this user. A link of anyone else, or one of this user's that leads to another user's folder, is refused.
// The part that does not exist yet is kept as it is. Nothing is created.
std::optional<std::filesystem::path> followOwnLinks(const std::filesystem::path& folder,
                                                    std::string* whyNot = nullptr);
// The same for an existing folder, which must be a folder of this user. Code that refuses every link on a
// path (SQLite's no-follow opening) is then handed this one.
std::optional<std::filesystem::path> resolveOwnFolder(const std::filesystem::path& folder,
                                                      std::string* whyNot = nullptr);

} // namespace quorvel::Identifiers
