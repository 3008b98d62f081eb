/*
 * Builds a searchable catalog of installed apps from their desktop entries. The options give the
 * data folders to scan, the program folders to search and a root that is put before paths on disk
 * but left out of stored ones. Loading reads the entries, finds their executables, then gives each
 * usable app a bundle path and files its index under several keys. The lookups afterwards work on
 * those maps alone and do not touch the disk.
 */
#include "Platform/Bundles/DesktopAppCatalog.hpp"

#include "Platform/Bundles/DiskBundleInfoProvider.hpp"
#include "Platform/SysFiles/SysFile.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <unistd.h>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// Programs that start something else: their path says nothing about which app runs.
const std::set<std::string, std::less<>> launchers{"sh",       "bash",
                                                   "dash",     "zsh",
                                                   "fish",     "env",
                                                   "flatpak",  "snap",
                                                   "python",   "python2",
                                                   "python3",  "perl",
                                                   "ruby",     "node",
                                                   "nodejs",   "java",
                                                   "gjs",      "lua",
                                                   "php",      "wine",
                                                   "mono",     "xdg-open",
                                                   "pkexec",   "sudo",
                                                   "gksu",     "exo-open",
                                                   "gio",      "kioclient5",
                                                   "electron", "tclsh",
                                                   "wish",     "qml",
                                                   "qmlscene", "dbus-launch",
                                                   "nice",     "ionice",
                                                   "xterm",    "x-terminal-emulator"};

// Judges the file name alone, so the folder does not matter. "/usr/bin/python3.11" counts because
// "3.11" after the stem is only digits and dots, while "python3-config" does not.
bool isLauncher(std::string_view program)
{
    std::string base(program.substr(
        program.find_last_of('/') == std::string_view::npos ? 0 : program.find_last_of('/') + 1));
    if (launchers.count(base))
        return true;
    // Versioned interpreters: python3.11, perl5.36, ruby3.1, node18...
    for (std::string_view stem : {"python", "perl", "ruby", "node", "lua", "php", "java"})
        if (base.size() > stem.size() && base.compare(0, stem.size(), stem) == 0 &&
            std::all_of(base.begin() + static_cast<long>(stem.size()), base.end(),
                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return true;
    return false;
}

// No separator is added, so the path must begin with a slash: root "/fixture/" and "/usr/bin" give
// "/fixture/usr/bin".
std::string joined(const std::string& root, std::string_view path)
{
    if (root.empty() || root == "/")
        return std::string(path);
    std::string base = root;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(path);
}

// The path under `root` with symlinks resolved, given back without the root; none when it does not exist.
std::optional<std::string> resolved(const std::string& root, const std::string& path)
{
    std::error_code error;
    fs::path real = fs::canonical(joined(root, path), error);
    // Folders and other non-regular files are refused too, so a result names a real file.
    if (error || !fs::is_regular_file(real, error))
        return std::nullopt;
    std::string text = real.string();
    if (root.empty() || root == "/")
        return text;
    // The root is resolved as well, because it may itself contain symlinks and would then not
    // match the start of the resolved path.
    std::string base = fs::canonical(root, error).string();
    if (error || text.compare(0, base.size(), base) != 0)
        return std::nullopt; // a link that leaves the fixture tree
    return text.substr(base.size());
}

// Finds a program much as a shell would: an absolute path is taken as it is, and a bare name is
// tried in the program folders in order, the first hit winning. A relative path with a slash gives
// none, since there is no working folder to resolve it against.
std::optional<std::string> locate(const DesktopAppCatalog::Options& options, const std::string& program)
{
    if (program.empty())
        return std::nullopt;
    if (program.find('/') != std::string::npos)
        return program.front() == '/' ? resolved(options.root, program) : std::nullopt;
    for (const std::string& folder : options.programFolders)
        if (auto found = resolved(options.root, folder + "/" + program))
            return found;
    return std::nullopt;
}

// A script ("#!") starts another program, which then runs under its own name.
bool isScript(const std::string& root, const std::string& path)
{
    std::optional<std::string> start = sysfile::read(joined(root, path), 2);
    return start && start->starts_with("#!");
}

std::string parentFolder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // A file directly under the root, such as "/tool", has "/" as its parent.
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A folder that many programs share cannot stand for one app.
bool isSharedFolder(const std::string& folder)
{
    std::vector<std::string> parts;
    std::stringstream stream(folder);
    for (std::string part; std::getline(stream, part, '/');)
        if (!part.empty())
            parts.push_back(part);
    if (parts.empty())
        return true;
    // Program folders of the system, and folders people collect many programs in.
    static const std::set<std::string, std::less<>> sharedNames{
        "bin",   "sbin",         "games", "libexec",   "lib",       "lib32",   "lib64", "share",
        "local", "Applications", "Apps",  "AppImages", "Downloads", "Desktop", "tmp"};
    // Only the last component is compared with the names, so "/usr/lib" is shared but
    // "/usr/lib/firefox" is not.
    const std::string& last = parts.back();
    if (sharedNames.count(last) || last.find("-linux-gnu") != std::string::npos)
        return true;
    // Folders near the root are taken as shared, except those directly in "/opt": "/usr/foo" is
    // shared, "/opt/foo" is not.
    return parts.size() < 3 && !(parts.size() == 2 && parts.front() == "opt");
}

// Changes ASCII letters only, so the result does not depend on the locale and other bytes stay as
// they are.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

struct Found {
    DesktopEntry entry;
    std::string filePath; // without the root
    std::string dataFolder;
};

// Reads the entries of all data folders in the order given, which is their priority. A missing
// folder is skipped. The path kept for each entry starts at the data folder, without the root.
std::vector<Found> readEntries(const DesktopAppCatalog::Options& options)
{
    std::vector<Found> found;
    std::set<std::string> seenIDs;
    for (const std::string& dataFolder : options.dataFolders) {
        fs::path applications = joined(options.root, dataFolder + "/applications");
        std::error_code error;
        if (!fs::is_directory(applications, error))
            continue;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator
                 it(applications, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".desktop" && it->is_regular_file(error))
                files.push_back(it->path());
        }
        // Directory order is unspecified. Sorting makes the outcome repeatable, also when two
        // files in one folder map to the same id, as "kde/foo.desktop" and "kde-foo.desktop" do.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string relative = fs::relative(file, applications, error).string();
            if (error)
                continue;
            // The 8 is the length of ".desktop": "kde/foo.desktop" becomes "kde/foo" and then the
            // id "kde-foo".
            std::string id = relative.substr(0, relative.size() - 8);
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is claimed before the file is read, so an earlier file that cannot be read or
            // parsed still hides later ones with the same id.
            if (!seenIDs.insert(id).second)
                continue; // an earlier data folder overrides this entry
            // Desktop entries are small; a huge one is read only as far as its first 256 KiB.
            std::optional<std::string> text = sysfile::read(file.string(), 256 * 1024);
            if (!text)
                continue;
            if (auto entry = DesktopEntry::parse(*text, id))
                found.push_back({std::move(*entry), dataFolder + "/applications/" + relative, dataFolder});
        }
    }
    return found;
}

} // namespace

BundleInfo DesktopApp::info() const
{
    BundleInfo info;
    info.name = DiskBundleInfoProvider::cleanedName(entry.name);
    info.bundleID = entry.id;
    if (executable)
        info.executable = executable->substr(executable->find_last_of('/') + 1);
    // An entry hidden from menus is treated as an app without a window of its own.
    info.isAgent = entry.noDisplay;
    return info;
}

// Takes the folders from the environment. Their order matters, because the first data folder
// holding an id wins: the person's own folder comes first, then the XDG folders, then the flatpak
// and snap ones.
DesktopAppCatalog::Options DesktopAppCatalog::systemOptions()
{
    Options options;
    // The fallback applies when the variable is unset or empty. Relative and empty parts are
    // dropped, so a variable holding nothing else gives an empty list, not the fallback.
    auto split = [](const char* value, const char* fallback) {
        std::vector<std::string> parts;
        std::stringstream stream(value && *value ? value : fallback);
        for (std::string part; std::getline(stream, part, ':');)
            if (!part.empty() && part.front() == '/')
                parts.push_back(part);
        return parts;
    };
    const char* home = std::getenv("HOME");
    std::string homeFolder = home && *home == '/' ? home : "";
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/')
        options.dataFolders.push_back(dataHome);
    else if (!homeFolder.empty())
        options.dataFolders.push_back(homeFolder + "/.local/share");
    for (std::string& folder : split(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        options.dataFolders.push_back(std::move(folder));
    if (!homeFolder.empty())
        options.dataFolders.push_back(homeFolder + "/.local/share/flatpak/exports/share");
    options.dataFolders.push_back("/var/lib/flatpak/exports/share");
    options.dataFolders.push_back("/var/lib/snapd/desktop");
    // XDG_DATA_DIRS may already list the flatpak or snap folders. Keeping the first occurrence
    // preserves the priority order and avoids scanning a folder twice.
    std::vector<std::string> unique;
    for (std::string& folder : options.dataFolders)
        if (std::find(unique.begin(), unique.end(), folder) == unique.end())
            unique.push_back(std::move(folder));
    options.dataFolders = std::move(unique);
    options.programFolders =
        split(std::getenv("PATH"), "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games");
    return options;
}

// Works in two passes, since whether an app owns its folder depends on the executables of all the
// other entries. The first pass locates programs, the second assigns bundle paths and fills the
// maps.
DesktopAppCatalog DesktopAppCatalog::load(const Options& options)
{
    std::vector<Found> found = readEntries(options);

    // First the executables, so that folders holding more than one app are known before bundle paths.
    std::vector<std::optional<std::string>> executables;
    // `usable` and `executables` run parallel to `found`, so the first pass must add one element
    // to both for every entry, even one that is not installed.
    std::vector<bool> usable;
    // Holds sets of paths, so two entries that start the same program count as one and do not cost
    // the app its folder.
    std::unordered_map<std::string, std::set<std::string>> executablesInFolder;
    for (const Found& item : found) {
        const DesktopEntry& entry = item.entry;
        bool installed = true;
        std::optional<std::string> tryExecutable;
        if (entry.tryExec) {
            tryExecutable = locate(options, *entry.tryExec);
            installed = tryExecutable.has_value(); // a missing TryExec program hides the entry
        }
        std::optional<std::string> executable;
        std::optional<std::string> program = entry.program();
        // An entry started through an interpreter or wrapper command gets no executable from this
        // step; otherwise every app run by python3 would claim the interpreter.
        if (program && !isLauncher(*program))
            executable = locate(options, *program);
        // TryExec often names the real program when the command line starts with a launcher, so it
        // is the second choice.
        if (!executable && tryExecutable && !isLauncher(*tryExecutable))
            executable = tryExecutable;
        usable.push_back(installed);
        executables.push_back(executable);
        if (installed && executable)
            executablesInFolder[parentFolder(*executable)].insert(*executable);
    }

    DesktopAppCatalog catalog;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!usable[i])
            continue;
        const Found& item = found[i];
        DesktopApp app;
        app.entry = item.entry;
        app.executable = executables[i];
        app.wrapper = app.executable && isScript(options.root, *app.executable);
        if (item.dataFolder.ends_with("/exports/share")) {
            // The 14 is the length of "/exports/share": "/var/lib/flatpak/exports/share" gives
            // "/var/lib/flatpak", and the app's path becomes "/var/lib/flatpak/app/<id>".
            std::string installation = item.dataFolder.substr(0, item.dataFolder.size() - 14);
            app.bundlePath = installation + "/app/" + app.entry.id;
            app.executable.reset(); // flatpak apps run from inside their sandbox
        } else if (item.dataFolder == "/var/lib/snapd/desktop") {
            // The id's part before the underscore is the snap's name, so "firefox_firefox" gives
            // "/snap/firefox". An id without an underscore is used whole.
            app.bundlePath = "/snap/" + app.entry.id.substr(0, app.entry.id.find('_'));
            app.executable.reset();
            // Owning the folder enters it in `byFolder`, the way to reach a snap app from a path
            // now that its executable is cleared.
            app.ownsFolder = true;
        } else if (app.executable) {
            std::string folder = parentFolder(*app.executable);
            // A lone program in "/opt/foo" makes that folder the bundle path. "/usr/bin/gedit"
            // sits in a shared folder, so the file itself is the bundle path, as it is when a
            // folder holds two different programs.
            app.ownsFolder = !isSharedFolder(folder) && executablesInFolder[folder].size() == 1;
            app.bundlePath = app.ownsFolder ? folder : *app.executable;
        } else {
            // With no program found, the desktop file's own path stands in, so the app can still
            // be looked up.
            app.bundlePath = item.filePath;
        }
        // The maps store positions, not pointers, because `all` may move its elements as it grows.
        // The index is taken before the app is appended and so equals its position.
        size_t index = catalog.all.size();
        bool visible = !app.entry.noDisplay;
        // Between two visible or two hidden entries the earlier one keeps the key. Call this only
        // after the app is in `all`, since a later claim reads the holder's entry there.
        auto claim = [&](std::unordered_map<std::string, size_t>& map, const std::string& key) {
            auto [it, inserted] = map.emplace(key, index);
            // A visible entry takes a key over from a hidden one (NoDisplay variants of the same program).
            if (!inserted && visible && catalog.all[it->second].entry.noDisplay)
                it->second = index;
        };
        catalog.all.push_back(app);
        // Here the first entry keeps the path even if it is hidden; the takeover rule of `claim`
        // does not apply.
        catalog.byBundlePath.emplace(app.bundlePath, index);
        catalog.byID.emplace(app.entry.id, index);
        if (app.executable)
            claim(catalog.byExecutable, *app.executable);
        if (app.ownsFolder)
            claim(catalog.byFolder, app.bundlePath);
        // Keys are lowered here and again in appWithWindowClass, so the two must keep using the
        // same folding.
        if (app.entry.startupWMClass && !app.entry.startupWMClass->empty())
            claim(catalog.byWindowClass, lowered(*app.entry.startupWMClass));
    }
    return catalog;
}

// Returns null for an unknown key. The pointer leads into `all`, so it must not outlive the
// catalog or a change to that vector.
const DesktopApp* DesktopAppCatalog::find(const std::unordered_map<std::string, size_t>& index,
                                          std::string_view key) const
{
    auto found = index.find(std::string(key));
    return found == index.end() ? nullptr : &all[found->second];
}

const DesktopApp* DesktopAppCatalog::appAtBundlePath(std::string_view bundlePath) const
{
    return find(byBundlePath, bundlePath);
}

const DesktopApp* DesktopAppCatalog::appWithID(std::string_view id) const
{
    return find(byID, id);
}

// Keys are paths with symlinks resolved and the root removed, so a path through a symlink finds
// nothing.
const DesktopApp* DesktopAppCatalog::appWithExecutable(std::string_view path) const
{
    return find(byExecutable, path);
}

const DesktopApp* DesktopAppCatalog::appWithWindowClass(std::string_view name) const
{
    return find(byWindowClass, lowered(name));
}

// Tests the folders above the path from the top down: for "/opt/foo/bin/foo" these are "/opt",
// "/opt/foo" and "/opt/foo/bin". The full path is not tried. Cutting at slashes keeps "/opt/foo"
// from matching "/opt/foobar/x".
const DesktopApp* DesktopAppCatalog::appFolderHolding(std::string_view path, bool outermost) const
{
    if (byFolder.empty())
        return nullptr;
    const DesktopApp* best = nullptr;
    for (size_t slash = path.find('/', 1); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        if (const DesktopApp* app = find(byFolder, path.substr(0, slash))) {
            if (outermost)
                return app;
            // Later hits are deeper and replace earlier ones, so the loop ends with the innermost
            // folder.
            best = app;
        }
    }
    return best;
}

} // namespace quorvel
