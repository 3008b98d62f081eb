/*
 * Lists the programs that start at login or boot, and switches off or trashes the user's own. Each
 * folder is scanned by file name, one reader per kind of file collects facts, and a shared step
 * turns them into an item, marked off when its label is in a set gathered beforehand. Switching
 * goes to whatever holds the state: systemctl for units, a key in the file for desktop entries,
 * launchctl for property lists. Before a switch the item must prove to be the user's own and not
 * hide a machine-wide one of the same name.
 */
#include "QuorvelCore/Startup/StartupItemsReader.hpp"

#include "Platform/Bundles/DesktopEntry.hpp"
#include "Platform/Bundles/PlistDictionary.hpp"
#include "Platform/Process/ChildProcess.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "Platform/Systemd/KeyFile.hpp"
#include "Platform/Systemd/Systemctl.hpp"
#include "Platform/Systemd/UnitDomain.hpp"
#include "Platform/Trash/Trash.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/TextParsing.hpp"
#include "QuorvelShared/Uuid.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

using TextParsing::lastComponent;
using TextParsing::trimmed;
using TextParsing::withoutExtension;

using Scope = StartupItem::Scope;

// The limit for property lists and for desktop entries about to be rewritten: 1 << 20 is 1,048,576
// bytes.
constexpr size_t kMaxFileSize = 1u << 20;

std::optional<std::string> readSmallFile(const std::string& path)
{
    return sysfile::readWhole(path, kMaxFileSize);
}

// A name that is safe to hand to a tool as one service or entry name: no option look, no path, no spaces.
bool isPlainName(std::string_view name)
{
    // 255 bytes is the usual limit of a file name on Linux. Refusing a leading dot also rules out
    // "." and "..".
    if (name.empty() || name.size() > 255 || name.front() == '-' || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), isUnitNameCharacter);
}

enum class ItemKind { plist, desktop, unit, none };

// Goes by the ending of the name alone; whether the contents fit is found out by the reader of
// that kind.
ItemKind kindOf(std::string_view name)
{
    if (name.ends_with(".plist"))
        return ItemKind::plist;
    if (name.ends_with(".desktop"))
        return ItemKind::desktop;
    if (hasUnitSuffix(name))
        return ItemKind::unit;
    return ItemKind::none;
}

// What each kind of file tells about its item, before the shared steps.
struct ItemFacts {
    // Must be spelled as in the set of switched-off labels, because finishItem looks it up there.
    std::string label;
    // As the file gives it, so it can be a bare command name, which finishItem does not carry over
    // into the item.
    std::optional<std::string> program;
    // Tried in this order until the lookup finds an app.
    std::vector<std::string> appIDs;
    std::optional<std::string> displayName;
    bool disabledByFile = false;
    bool runsAtLoad = false;
};

// The name of a desktop entry in the user's language; absent when it has none.
std::optional<std::string> desktopName(const KeyFile& file, const std::string& locale)
{
    // A name of nothing but blanks counts as absent, so that callers can fall back on something
    // readable.
    auto name = file.localized("Desktop Entry", "Name", locale);
    if (!name || trimmed(*name).empty())
        return std::nullopt;
    return name;
}

// An app's name: an application entry's own Name, else the file name without its extension.
std::string appNameOf(const std::string& app, const std::string& locale)
{
    // Each failed step falls through to the file name, so an entry that cannot be loaded or has no
    // Name still gets one: "/Applications/Foo.app" gives "Foo".
    if (app.ends_with(".desktop"))
        if (auto file = KeyFile::load(app))
            if (auto name = desktopName(*file, locale))
                return *name;
    return std::string(withoutExtension(lastComponent(app)));
}

// The shared steps: program path and leftover, app by path or by identifier, disabled, run at load.
StartupItem finishItem(ItemFacts facts, const std::string& path, Scope scope,
                       const std::set<std::string>& disabled, const StartupItemsReader::AppLookup& appForID,
                       const std::string& locale)
{
    StartupItem item;
    item.label = facts.label;
    item.plistPath = path;
    item.scope = scope;
    std::optional<std::string> app;
    bool appFromPath = false;
    // A bare command such as "sh" could be checked only by searching PATH. It is left out,
    // programExists stays true, and the item does not count as a leftover.
    if (facts.program && facts.program->starts_with("/")) {
        item.programPath = facts.program;
        item.programExists = sysfile::exists(*facts.program);
        // "/Applications/Foo.app/Contents/MacOS/foo" gives "/Applications/Foo.app". The first
        // match is used, so a helper app nested in another is credited to the outer one.
        if (auto at = facts.program->find(".app/"); at != std::string::npos) {
            app = facts.program->substr(0, at) + ".app";
            appFromPath = true;
        }
    }
    // A bundle in the path settles the question even when it is gone from the disk; the
    // identifiers are then not tried. The lookup may be empty, as it is when shadowsMachineItem
    // reads the folders.
    if (!appFromPath && appForID) {
        for (const auto& id : facts.appIDs) {
            if (auto found = appForID(id)) {
                app = found;
                break;
            }
        }
    }
    // Path and name are set together or not at all, so an app that has been removed leaves no name
    // behind.
    if (app && sysfile::exists(*app)) {
        item.appPath = app;
        item.appName = appNameOf(*app, locale);
    }
    item.displayName = std::move(facts.displayName);
    // Either source is enough: the set of switched-off labels or the item's own file.
    item.isDisabled = disabled.count(item.label) > 0 || facts.disabledByFile;
    item.runsAtLoad = facts.runsAtLoad;
    return item;
}

std::optional<bool> plistBoolean(plist_t dictionary, const char* key)
{
    // The node still belongs to the dictionary and is not freed here. A value of another type
    // counts as absent, not as false, which leaves the default to the caller.
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

// A list of texts; absent when the value is not an array or holds anything but texts.
std::optional<std::vector<std::string>> plistTexts(plist_t dictionary, const char* key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_ARRAY)
        return std::nullopt;
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
        plist_t element = plist_array_get_item(node, i);
        std::optional<std::string> text = plistString(element);
        // One wrong element voids the whole list; skipping it could move a later argument into the
        // program's place.
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    return texts;
}

// ExecStart's program: the first word after systemd's prefix characters ("-", "@", ":", "+", "!").
std::optional<std::string> unitProgram(const KeyFile& file)
{
    auto exec = file.value("Service", "ExecStart");
    if (!exec)
        return std::nullopt;
    std::string_view line = *exec;
    // Prefixes can be combined, so all leading ones go: "-@/usr/bin/foo foo --x" gives
    // "/usr/bin/foo".
    while (!line.empty() && std::string_view("-@:+!").find(line.front()) != std::string_view::npos)
        line.remove_prefix(1);
    auto words = splitCommandLine(line);
    if (words.empty())
        return std::nullopt;
    return words.front();
}

// Writes a new file in the same folder and renames it over the old one, so a reader sees either
// the old text or the new one, never half of it. The same folder matters because rename does not
// work across file systems.
bool writeFileReplacing(const std::string& path, const std::string& text)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    // A fresh random name each time: a fixed one left by a crashed write would block every later switch.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = path.substr(0, slash + 1) + "." + std::string(lastComponent(path)) + ".quorvel-" +
                    Uuid::random().text().substr(0, 8);
        // O_EXCL makes the open fail when the name is taken, even by a link, so nothing existing
        // is written through. A name clash leads to another try, eight in all; any other error
        // ends the attempt.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The data has to reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    bool ok = sysfile::writeAll(fd, text) && fsync(fd) == 0;
    struct stat original {};
    // The new file starts out private (0600), so it takes over the permission bits of the file it
    // replaces. Without such a file it stays at 0600.
    if (ok && stat(path.c_str(), &original) == 0)
        fchmod(fd, original.st_mode & 07777);
    close(fd);
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // Reached when the write or the rename failed: the temporary file goes and the original is as
    // it was.
    unlink(temporary.c_str());
    return false;
}

} // namespace

StartupItemsReader::StartupItemsReader(Environment environment) : environment_(std::move(environment))
{
    // An empty base for "/" avoids paths such as "//etc". A root of "/r" gives
    // "/r/etc/xdg/autostart", while home is used as given and not placed under the root.
    const std::string base = environment_.root == "/" ? "" : environment_.root;
    const std::string& home = environment_.home;
    // The scope set here is what later decides whether an item may be changed and which unit
    // domain is asked about it.
    folders_ = {
        {home + "/.config/autostart", Scope::userAgent},
        {home + "/.config/systemd/user", Scope::userAgent},
        {home + "/Library/LaunchAgents", Scope::userAgent},
        {base + "/etc/xdg/autostart", Scope::systemAgent},
        {base + "/etc/systemd/user", Scope::systemAgent},
        {base + "/Library/LaunchAgents", Scope::systemAgent},
        {base + "/etc/systemd/system", Scope::systemDaemon},
        {base + "/Library/LaunchDaemons", Scope::systemDaemon},
    };
}

StartupItemsReader::Environment StartupItemsReader::machine()
{
    Environment environment;
    environment.home = Identifiers::homeFolder().value_or("").string();
    environment.uid = getuid();
    environment.trashFolder = Trash::homeFolder();
    // As the C library picks the messages language: the first of these that is set.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable that is set but empty is passed over like one that is not set.
        if (const char* value = std::getenv(name); value && *value) {
            environment.locale = value;
            break;
        }
    }
    return environment;
}

std::vector<StartupItem> StartupItemsReader::read(const std::vector<StartupFolder>& folders,
                                                  const std::optional<std::set<std::string>>& disabled,
                                                  const AppLookup& appForID) const
{
    // A set passed in, even an empty one, takes the place of the query, so no tool is run for it.
    const std::set<std::string> switchedOff = disabled ? *disabled : readDisabled();
    std::vector<StartupItem> items;
    for (const auto& folder : folders) {
        auto found = readFolder(folder, switchedOff, appForID);
        items.insert(items.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    }
    return items;
}

std::vector<StartupItem> StartupItemsReader::readFolder(const StartupFolder& folder,
                                                        const std::set<std::string>& disabled,
                                                        const AppLookup& appForID) const
{
    // Boot services belong to the system's units, both login scopes to the user's. The choice
    // matters because the same unit name can have another file and state in each domain.
    const UnitDomain domain = folder.scope == Scope::systemDaemon
                                  ? UnitDomain::system(environment_.root)
                                  : UnitDomain::user(environment_.root, environment_.home);
    // Unit files in the folder itself, and units the folder switches on through its wants folders (those live
    // wherever the domain keeps them).
    std::vector<std::pair<std::string, std::string>> entries; // (name, path)
    for (const auto& name : sysfile::listInByteOrder(folder.path))
        if (kindOf(name) != ItemKind::none)
            entries.emplace_back(name, folder.path + "/" + name);
    for (const auto& name : UnitDomain::linkedFrom(folder.path)) {
        // A unit that lies in the folder and is also linked from a wants folder is listed once,
        // with its path in the folder itself.
        bool listed =
            std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        if (!listed)
            if (auto path = domain.unitFile(name))
                entries.emplace_back(name, *path);
    }
    // The linked units were added at the end; sorting by name puts them among the others.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<StartupItem> items;
    for (const auto& [name, path] : entries) {
        std::optional<StartupItem> item;
        switch (kindOf(name)) {
        case ItemKind::plist:
            item = plistItem(path, folder.scope, disabled, appForID);
            break;
        case ItemKind::desktop:
            item = desktopItem(path, folder.scope, disabled, appForID);
            break;
        case ItemKind::unit:
            item = unitItem(name, path, folder.scope, domain, disabled, appForID);
            break;
        case ItemKind::none:
            break;
        }
        // A file that cannot be read as its kind gives no item, and the rest of the folder is
        // still listed.
        if (item)
            items.push_back(std::move(*item));
    }
    return items;
}

std::optional<StartupItem> StartupItemsReader::plistItem(const std::string& path, Scope scope,
                                                         const std::set<std::string>& disabled,
                                                         const AppLookup& appForID) const
{
    auto bytes = readSmallFile(path);
    PlistPointer root = plistDictionary(bytes ? std::string_view(*bytes) : std::string_view());
    if (!root)
        return std::nullopt;
    // Borrowed from root, as are the nodes taken from it, so root has to live until the last value
    // has been copied out.
    plist_t dictionary = root.get();

    ItemFacts facts;
    facts.label = plistText(dictionary, "Label").value_or(std::string(withoutExtension(lastComponent(path))));
    // Program comes before the first argument because launchd runs Program when both are given.
    // BundleProgram is relative to its bundle, so finishItem does not treat it as an absolute
    // path.
    if (auto program = plistText(dictionary, "Program")) {
        facts.program = program;
    } else if (auto arguments = plistTexts(dictionary, "ProgramArguments");
               arguments && !arguments->empty()) {
        facts.program = arguments->front();
    } else {
        facts.program = plistText(dictionary, "BundleProgram");
    }
    // The key may hold a list or a single text, so the second form is tried when the first does
    // not fit.
    if (auto ids = plistTexts(dictionary, "AssociatedBundleIdentifiers"))
        facts.appIDs = *ids;
    else if (auto id = plistText(dictionary, "AssociatedBundleIdentifiers"))
        facts.appIDs = {*id};
    facts.disabledByFile = plistBoolean(dictionary, "Disabled").value_or(false);
    facts.runsAtLoad = plistBoolean(dictionary, "RunAtLoad").value_or(false);
    return finishItem(std::move(facts), path, scope, disabled, appForID, environment_.locale);
}

std::optional<StartupItem> StartupItemsReader::desktopItem(const std::string& path, Scope scope,
                                                           const std::set<std::string>& disabled,
                                                           const AppLookup& appForID) const
{
    auto file = KeyFile::load(path);
    if (!file || !file->hasGroup("Desktop Entry"))
        return std::nullopt;
    ItemFacts facts;
    facts.label = withoutExtension(lastComponent(path));
    facts.displayName = desktopName(*file, environment_.locale);
    // The entry is filled with nothing but its arguments, so that DesktopEntry's own rule picks
    // the program from them.
    if (auto exec = file->value("Desktop Entry", "Exec")) {
        DesktopEntry entry;
        entry.execArguments = DesktopEntry::splitExec(*exec);
        facts.program = entry.program();
    }
    // An autostart entry is usually a copy of the app's own entry, so its id names the app.
    facts.appIDs.push_back(facts.label);
    if (auto flatpak = file->value("Desktop Entry", "X-Flatpak"))
        facts.appIDs.push_back(*flatpak);
    // Missing keys mean switched on. readDisabled applies the same test to the user's copies, so
    // the two have to change together.
    facts.disabledByFile = file->boolean("Desktop Entry", "Hidden").value_or(false) ||
                           !file->boolean("Desktop Entry", "X-GNOME-Autostart-enabled").value_or(true);
    // Lying in an autostart folder is what makes the entry start, so there is no key to read for
    // it.
    facts.runsAtLoad = true;
    return finishItem(std::move(facts), path, scope, disabled, appForID, environment_.locale);
}

std::optional<StartupItem> StartupItemsReader::unitItem(const std::string& name, const std::string& path,
                                                        Scope scope, const UnitDomain& domain,
                                                        const std::set<std::string>& disabled,
                                                        const AppLookup& appForID) const
{
    auto state = domain.state(name);
    // A masked unit is a link to /dev/null, which is never read as a file: it has no text to read.
    auto file = state == UnitDomain::State::masked ? std::optional<KeyFile>(KeyFile::parse("")) : KeyFile::load(path);
    // A unit whose text cannot be loaded is dropped, while a masked one gets this far with empty
    // text and ends up without a program.
    if (!file)
        return std::nullopt;
    ItemFacts facts;
    facts.label = name;
    facts.program = unitProgram(*file);
    // This flag and the next are not opposites: a unit that is neither enabled, disabled nor
    // masked has both false.
    facts.disabledByFile = state == UnitDomain::State::disabled || state == UnitDomain::State::masked;
    facts.runsAtLoad = state == UnitDomain::State::enabled;
    return finishItem(std::move(facts), path, scope, disabled, appForID, environment_.locale);
}

std::set<std::string> StartupItemsReader::parseDisabled(std::string_view output)
{
    std::set<std::string> labels;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        std::string_view line =
            output.substr(start, end == std::string_view::npos ? output.npos : end - start);
        start = end == std::string_view::npos ? output.size() : end + 1;
        // The line "com.foo" => disabled, quotes included, gives the label com.foo, and so does
        // the form ending in => true. A line with no arrow or with two is skipped, as its label
        // would be unclear.
        auto arrow = line.find("=>");
        if (line.empty() || arrow == std::string_view::npos ||
            line.find("=>", arrow + 2) != std::string_view::npos)
            continue;
        std::string_view value = trimmed(line.substr(arrow + 2));
        if (value == "disabled" || value == "true")
            labels.insert(std::string(trimmed(line.substr(0, arrow), " \t\"")));
    }
    return labels;
}

std::string StartupItemsReader::runTool(const std::vector<std::string>& arguments) const
{
    if (!environment_.launchctl)
        return {};
    ChildProcess::Options options;
    options.path = *environment_.launchctl;
    options.arguments = arguments;
    options.timeoutSeconds = environment_.toolTimeoutSeconds;
    auto result = ChildProcess::run(options);
    // A run stopped by the timer counts as no output: nothing is known to be switched off.
    return result.started && !result.timedOut ? result.output : std::string();
}

std::set<std::string> StartupItemsReader::readDisabled() const
{
    std::set<std::string> labels;
    // launchd keeps one list for the user's login session and one for the machine; both end up in
    // the same set of labels.
    if (environment_.launchctl) {
        labels = parseDisabled(runTool({"print-disabled", "gui/" + std::to_string(environment_.uid)}));
        labels.merge(parseDisabled(runTool({"print-disabled", "system"})));
    }
    // The user's own entry with the id of a machine-wide entry replaces it; when the user's copy is switched
    // off, so is the machine's entry for this user.
    const std::string autostart = environment_.home + "/.config/autostart";
    for (const auto& name : sysfile::listInByteOrder(autostart)) {
        if (!name.ends_with(".desktop"))
            continue;
        auto file = KeyFile::load(autostart + "/" + name);
        // The label is stored without its extension because desktopItem names its items that way;
        // with ".desktop" left on, no item would match.
        if (file && (file->boolean("Desktop Entry", "Hidden").value_or(false) ||
                     !file->boolean("Desktop Entry", "X-GNOME-Autostart-enabled").value_or(true)))
            labels.insert(std::string(withoutExtension(name)));
    }
    return labels;
}

bool StartupItemsReader::isInHome(const std::string& path) const
{
    // Compared after resolving links: a linked folder inside home (~/.config/autostart → somewhere else)
    // must not let a file outside home be switched or moved to the Trash. The item itself is not resolved,
    // as it is what gets rewritten or moved (a link is moved, never its target).
    const std::string& home = environment_.home;
    // An empty home would make the prefix "/" and let any absolute path through, so it is refused
    // first.
    if (home.empty() || !path.starts_with(home + "/"))
        return false;
    // The last part is not resolved below, so ".." has to be caught here: "/home/a/.." has the
    // parent "/home/a" and would pass, though it means "/home".
    std::string_view name = lastComponent(path);
    if (name.empty() || name == "." || name == "..")
        return false;
    char resolvedHome[PATH_MAX];
    char resolvedParent[PATH_MAX];
    std::string parent = path.substr(0, path.size() - name.size());
    // realpath fails when a folder does not exist, and what cannot be resolved counts as outside
    // home.
    if (!realpath(home.c_str(), resolvedHome) || !realpath(parent.c_str(), resolvedParent))
        return false;
    std::string_view inside = resolvedParent;
    std::string_view root = resolvedHome;
    // The character after the prefix must be a slash: with the home "/home/a", "/home/ab" also
    // starts with it but lies outside. A file directly in home has home itself as its parent,
    // hence the test for equality.
    return inside == root || (inside.starts_with(root) && inside.size() > root.size() && inside[root.size()] == '/');
}

bool StartupItemsReader::shadowsMachineItem(const StartupItem& item) const
{
    // The user's own folders are left out, since the item lies in one of them and would be found
    // as its own shadow.
    std::vector<StartupFolder> machineFolders;
    for (const auto& folder : folders_)
        if (folder.scope != Scope::userAgent)
            machineFolders.push_back(folder);
    // Only labels are compared, so the empty set and the missing lookup spare the launchctl runs
    // and the search for apps.
    for (const auto& other : read(machineFolders, std::set<std::string>{}, nullptr))
        if (other.label == item.label)
            return true;
    if (kindOf(item.label) == ItemKind::unit && isInHome(item.plistPath)) {
        // The user's own unit file hides a unit the machine ships under the same name. (A user's link to a
        // machine unit is not a shadow: switching it touches only the user's own links.)
        auto domain = UnitDomain::user(environment_.root, environment_.home);
        // Unit folders inside home are skipped for the same reason: one of them can hold the very
        // file being asked about.
        for (const auto& folder : domain.unitFolders())
            if (!isInHome(folder) && sysfile::exists(folder + "/" + item.label))
                return true;
    }
    return false;
}

std::string StartupItemsReader::withDesktopKey(std::string_view text, std::string_view key,
                                               std::string_view value)
{
    // Copies the text line by line and sets the key once in the [Desktop Entry] group:
    // "Hidden=true" becomes "Hidden=false" where it stands, and a missing key is added at the end
    // of the group. A text without that group gets no key.
    std::string out;
    bool inEntry = false;
    bool done = false;
    for (std::string_view rest = text; !rest.empty();) {
        std::string_view line = TextParsing::takeLine(rest);
        std::string_view bare = trimmed(line);
        if (!bare.empty() && bare.front() == '[') {
            // The next heading has come and the key was not seen, so it goes in before that
            // heading; after it, the line would belong to the other group.
            if (inEntry && !done) {
                out.append(key).append("=").append(value).append("\n");
                done = true;
            }
            inEntry = bare == "[Desktop Entry]";
        } else if (inEntry && !done) {
            auto equals = bare.find('=');
            // The whole name before the equals sign is compared, so "Name[de]=" is not taken for
            // Name. The continue keeps the old line from being copied after its replacement.
            if (equals != std::string_view::npos && trimmed(bare.substr(0, equals)) == key) {
                out.append(key).append("=").append(value).append("\n");
                done = true;
                continue;
            }
        }
        out.append(line).append("\n");
    }
    // The group ran to the end of the text, so no later heading caused the key to be added.
    if (inEntry && !done)
        out.append(key).append("=").append(value).append("\n");
    return out;
}

bool StartupItemsReader::setDesktopEnabled(bool enabled, const StartupItem& item) const
{
    // lstat looks at the item itself, so a link is refused: the rename at the end would put a
    // plain file in the link's place.
    struct stat info {};
    if (!isInHome(item.plistPath) || lstat(item.plistPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    auto text = readSmallFile(item.plistPath);
    if (!text)
        return false;
    // Hidden is written in both directions, so that enabling undoes an earlier true. The GNOME key
    // is changed where the file has it, because a false left there would keep the entry off.
    std::string updated = withDesktopKey(*text, "Hidden", enabled ? "false" : "true");
    if (KeyFile::parse(updated).value("Desktop Entry", "X-GNOME-Autostart-enabled"))
        updated = withDesktopKey(updated, "X-GNOME-Autostart-enabled", enabled ? "true" : "false");
    return writeFileReplacing(item.plistPath, updated);
}

bool StartupItemsReader::setEnabled(bool enabled, const StartupItem& item) const
{
    // Both tests come before anything is run or written. The shadow test reads the machine's
    // folders again on each call, so it goes by what is there now.
    if (item.scope != Scope::userAgent || shadowsMachineItem(item))
        return false;
    // The kind comes from the file's name because labels of desktop entries usually lack the
    // ending: "foo.desktop" has the label "foo", which would count as none.
    switch (kindOf(lastComponent(item.plistPath))) {
    case ItemKind::unit:
        return Systemctl(environment_.systemctl, environment_.toolTimeoutSeconds)
            .setEnabled(enabled, item.label, true);
    case ItemKind::desktop:
        return isPlainName(item.label) && setDesktopEnabled(enabled, item);
    case ItemKind::plist: {
        // The label can come from inside the file and becomes the last part of a target such as
        // "gui/501/com.foo", so it must be a plain name before launchctl gets it.
        if (!environment_.launchctl || !isPlainName(item.label))
            return false;
        ChildProcess::Options options;
        options.path = *environment_.launchctl;
        options.arguments = {enabled ? "enable" : "disable",
                             "gui/" + std::to_string(environment_.uid) + "/" + item.label};
        options.timeoutSeconds = environment_.toolTimeoutSeconds;
        return ChildProcess::run(options).succeeded();
    }
    case ItemKind::none:
        return false;
    }
    return false;
}

bool StartupItemsReader::moveToTrash(const StartupItem& item) const
{
    // Unlike switching, this accepts an item that hides a machine-wide one. The home test keeps
    // files outside the user's folder from being moved.
    if (item.scope != Scope::userAgent || !isInHome(item.plistPath))
        return false;
    return Trash(environment_.trashFolder).moveToTrash(item.plistPath);
}

StartupItemsReader::AppLookup StartupItemsReader::desktopAppLookup(const std::string& root,
                                                                   const std::string& home)
{
    const std::string base = root == "/" ? "" : root;
    // The order is the precedence: the user's own entry for an id is found before one from Flatpak
    // or the system.
    std::vector<std::string> folders = {
        home + "/.local/share/applications",
        home + "/.local/share/flatpak/exports/share/applications",
        base + "/var/lib/flatpak/exports/share/applications",
        base + "/usr/local/share/applications",
        base + "/usr/share/applications",
    };
    // The folders are captured by copy because the lookup is called after this function has
    // returned.
    return [folders](const std::string& id) -> std::optional<std::string> {
        // An id can come from the contents of a startup file, and one such as "../x" would lead
        // out of these folders.
        if (!isPlainName(id))
            return std::nullopt;
        for (const auto& folder : folders) {
            std::string path = folder + "/" + id + ".desktop";
            if (sysfile::exists(path))
                return path;
        }
        return std::nullopt;
    };
}

} // namespace quorvel
