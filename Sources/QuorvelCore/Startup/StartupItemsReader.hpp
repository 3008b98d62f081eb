#pragma once
// Finds the programs the machine starts by itself and offers the two changes allowed on the user's own ones:
// switching one on or off, and moving its file to the Trash.
//
// On Linux the three scopes are: the user's autostart entries and systemd user units (userAgent); the
// autostart entries and user units set up for every user (systemAgent); and the system's services
// (systemDaemon). launchd property lists found in the launchd folders are read as well. Every call blocks on
// files and, for changes, on a child process; callers run them off the main thread.

#include "QuorvelCore/Startup/StartupItem.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quorvel {

class KeyFile;
class UnitDomain;

struct StartupFolder {
    std::string path;
    StartupItem::Scope scope = StartupItem::Scope::userAgent;
    friend bool operator==(const StartupFolder&, const StartupFolder&) = default;
};

class StartupItemsReader {
public:
    // From an app identifier (a desktop-file id, or a bundle identifier) to the path of that app, when
    // installed.
    using AppLookup = std::function<std::optional<std::string>(const std::string&)>;

    struct Environment {
        std::string root = "/";               // file-system root the machine folders are read below
        std::string home;                     // the user's home folder
        uid_t uid = 0;                        // the user the "gui/<uid>" launchd domain belongs to
        std::optional<std::string> launchctl; // absent where there is no launchd
        std::string systemctl = "/usr/bin/systemctl";
        std::string trashFolder; // the home Trash folder
        double toolTimeoutSeconds = 10.0;
        // The messages locale ("de_DE.UTF-8") that picks the language of desktop entries' names.
        std::string locale;
    };

    explicit StartupItemsReader(Environment environment);
    // The running machine: "/", the user's home folder and uid, systemctl, the home Trash, no launchctl, the
    // messages locale of the environment.
    static Environment machine();

    // The folders and their scopes, fixed for the reader's life.
    const std::vector<StartupFolder>& folders() const { return folders_; }

    // The items of `folders`, folder by folder and within a folder by file name. Without a `disabled` set,
    // readDisabled() is asked once.
    std::vector<StartupItem> read(const std::vector<StartupFolder>& folders,
                                  const std::optional<std::set<std::string>>& disabled,
                                  const AppLookup& appForID) const;
    std::vector<StartupItem> read(const AppLookup& appForID) const
    {
        return read(folders_, std::nullopt, appForID);
    }

    // Labels switched off outside the items' own files: launchctl's lists of both domains (when there is a
    // launchctl) and autostart ids the user's own entry turns off.
    std::set<std::string> readDisabled() const;

    // Switches one of the user's own items on or off. False, without acting, for other scopes, for a name
    // that is not a valid name of its kind, and for a user item whose name is also an item or unit of the
    // machine (the switch would reach the machine's item).
    bool setEnabled(bool enabled, const StartupItem& item) const;

    // Moves the file of one of the user's own items (a file in the home folder) to the Trash, where a file
    // manager can restore it. The program it names is not touched.
    bool moveToTrash(const StartupItem& item) const;

    // Labels launchctl's "print-disabled" output reports as switched off.
    static std::set<std::string> parseDisabled(std::string_view output);

    // Desktop-file ids looked up among the installed application entries (system, local, flatpak, the
    // user's).
    static AppLookup desktopAppLookup(const std::string& root, const std::string& home);

    // Sets `key` to `value` in the [Desktop Entry] group of a desktop file's text, keeping everything else.
    static std::string withDesktopKey(std::string_view text, std::string_view key, std::string_view value);

private:
    std::vector<StartupItem> readFolder(const StartupFolder& folder, const std::set<std::string>& disabled,
                                        const AppLookup& appForID) const;
    std::optional<StartupItem> plistItem(const std::string& path, StartupItem::Scope scope,
                                         const std::set<std::string>& disabled,
                                         const AppLookup& appForID) const;
    std::optional<StartupItem> desktopItem(const std::string& path, StartupItem::Scope scope,
                                           const std::set<std::string>& disabled,
                                           const AppLookup& appForID) const;
    std::optional<StartupItem> unitItem(const std::string& name, const std::string& path,
                                        StartupItem::Scope scope, const UnitDomain& domain,
                                        const std::set<std::string>& disabled,
                                        const AppLookup& appForID) const;
    bool shadowsMachineItem(const StartupItem& item) const;
    bool setDesktopEnabled(bool enabled, const StartupItem& item) const;
    bool isInHome(const std::string& path) const;
    std::string runTool(const std::vector<std::string>& arguments) const;

    Environment environment_;
    std::vector<StartupFolder> folders_;
};

} // namespace quorvel
