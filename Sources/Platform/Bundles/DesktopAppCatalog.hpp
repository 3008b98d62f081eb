#pragma once
// The desktop apps installed on this machine, from the desktop entries of the XDG data folders (with the
// flatpak and snap exports), indexed by executable, TryExec, StartupWMClass, desktop-file id and the folder
// that plays the app's bundle path. Read once at start and immutable afterwards, so any thread may ask.
//
// The bundle path of a desktop app is the folder of its executable when that folder is the app's own (for
// example /usr/lib/firefox-esr or /opt/google/chrome), so helpers inside it join the app. A shared folder
// such as /usr/bin cannot stand for one app, so there the executable path itself plays the bundle path.
// Flatpak apps use their installation folder (<installation>/app/<id>) and snaps "/snap/<name>"; an app
// started through an interpreter has no executable of its own and is found only by its cgroup unit, with
// its desktop file as bundle path.

#include "Platform/Bundles/BundleInfo.hpp"
#include "Platform/Bundles/DesktopEntry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

struct DesktopApp {
    DesktopEntry entry;
    std::string bundlePath;
    // The absolute path of the main executable, symlinks resolved; none for apps without one of their own.
    std::optional<std::string> executable;
    // The executable's folder is the bundle path (helpers inside it belong to the app).
    bool ownsFolder = false;
    // The executable is a script that starts the real program (a distribution's launcher in /usr/lib/<app>).
    bool wrapper = false;

    BundleInfo info() const;
};

class DesktopAppCatalog {
public:
    struct Options {
        // Prefix under which every folder below is read; "/" on the live machine, a fixture tree in tests.
        std::string root = "/";
        // Data folders whose "applications" sub-folders hold entries, most important first.
        std::vector<std::string> dataFolders;
        // Folders searched for an Exec program without a slash.
        std::vector<std::string> programFolders;
    };

    // Folders from $XDG_DATA_HOME, $XDG_DATA_DIRS, the flatpak and snap exports, and $PATH.
    static Options systemOptions();
    static DesktopAppCatalog load(const Options& options);

    const DesktopApp* appAtBundlePath(std::string_view bundlePath) const;
    const DesktopApp* appWithID(std::string_view id) const;
    // The app whose main executable (or TryExec program) is exactly this path.
    const DesktopApp* appWithExecutable(std::string_view path) const;
    // The app whose own folder holds the path; the outermost or innermost such folder.
    const DesktopApp* appFolderHolding(std::string_view path, bool outermost) const;
    // The app whose StartupWMClass equals the name, ignoring ASCII case.
    const DesktopApp* appWithWindowClass(std::string_view name) const;

    const std::vector<DesktopApp>& apps() const { return all; }

private:
    std::vector<DesktopApp> all;
    std::unordered_map<std::string, size_t> byBundlePath;
    std::unordered_map<std::string, size_t> byID;
    std::unordered_map<std::string, size_t> byExecutable;
    std::unordered_map<std::string, size_t> byFolder;
    std::unordered_map<std::string, size_t> byWindowClass;

    const DesktopApp* find(const std::unordered_map<std::string, size_t>& index, std::string_view key) const;
};

} // namespace quorvel
