/*
 * Works out a unit's state purely from folders, links and unit files. A domain is two ordered
 * folder lists: the configuration folders are searched for masks and for links that enable a unit,
 * the unit folders for the unit's own file. The state query tries masked, then linked, and only
 * then loads the file to see whether it can be installed. Nothing is cached, so each query reads
 * the disk again.
 */
#include "Platform/Systemd/UnitDomain.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "Platform/Systemd/KeyFile.hpp"

#include <algorithm>
#include <climits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

const char* const kUnitSuffixes[] = {".service", ".timer", ".socket", ".path"};

// Compares the link's stored text, not what it resolves to. readlink adds no terminating NUL,
// hence the explicit length; it fails on anything but a link, which gives false.
bool isLinkToDevNull(const std::string& path)
{
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 && std::string_view(target, static_cast<size_t>(n)) == "/dev/null";
}

// "a@b.service" → "a@.service"; other names unchanged.
std::string templateOf(const std::string& name)
{
    auto at = name.find('@');
    auto dot = name.rfind('.');
    // Names without an instance part stay as they are, including "a@.service", where the dot
    // directly follows the "@".
    if (at == std::string::npos || dot == std::string::npos || dot < at || at + 1 == dot)
        return name;
    return name.substr(0, at + 1) + name.substr(dot);
}

} // namespace

bool hasUnitSuffix(std::string_view name)
{
    // The size test refuses a bare suffix such as ".service", which names no unit.
    for (const char* suffix : kUnitSuffixes)
        if (name.ends_with(suffix) && name.size() > std::string_view(suffix).size())
            return true;
    return false;
}

bool isUnitNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_' || c == '.' || c == '@' || c == '-';
}

bool isValidUnitName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '-' || !hasUnitSuffix(name))
        return false;
    return std::all_of(name.begin(), name.end(), isUnitNameCharacter);
}

UnitDomain UnitDomain::user(const std::string& root, const std::string& home)
{
    // With "/" kept as the prefix, the paths would start with two slashes. The home folder is used
    // as given, without the root in front.
    std::string base = root == "/" ? "" : root;
    std::string config = home + "/.config/systemd/user";
    return UnitDomain({config, base + "/etc/systemd/user"},
                      {config, base + "/etc/systemd/user", base + "/usr/local/lib/systemd/user",
                       base + "/usr/lib/systemd/user"});
}

UnitDomain UnitDomain::system(const std::string& root)
{
    std::string base = root == "/" ? "" : root;
    return UnitDomain({base + "/etc/systemd/system"},
                      {base + "/etc/systemd/system", base + "/usr/local/lib/systemd/system",
                       base + "/usr/lib/systemd/system", base + "/lib/systemd/system"});
}

std::optional<std::string> UnitDomain::unitFile(const std::string& name) const
{
    // A slash would let the name reach outside the unit folders.
    if (name.find('/') != std::string::npos || name.empty() || name[0] == '.')
        return std::nullopt;
    for (const std::string& candidate : {name, templateOf(name)}) {
        for (const auto& folder : unitFolders_) {
            std::string path = folder + "/" + candidate;
            struct stat info {};
            if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !isLinkToDevNull(path))
                return path;
        }
    }
    return std::nullopt;
}

std::vector<std::string> UnitDomain::linkedFrom(const std::string& folder)
{
    // The set drops a unit linked from several folders and leaves the names in the order that
    // isLinked's binary search depends on.
    std::set<std::string> names;
    for (const auto& sub : sysfile::listInByteOrder(folder)) {
        if (!sub.ends_with(".wants") && !sub.ends_with(".requires"))
            continue;
        for (auto& name : sysfile::listInByteOrder(folder + "/" + sub))
            if (hasUnitSuffix(name))
                names.insert(std::move(name));
    }
    return {names.begin(), names.end()};
}

bool UnitDomain::isMasked(const std::string& name) const
{
    for (const auto& folder : configFolders_)
        if (isLinkToDevNull(folder + "/" + name))
            return true;
    return false;
}

bool UnitDomain::isLinked(const std::string& name) const
{
    for (const auto& folder : configFolders_) {
        auto linked = linkedFrom(folder);
        if (std::binary_search(linked.begin(), linked.end(), name))
            return true;
        // A template is switched on when any of its instances is linked.
        if (templateOf(name) == name && name.find('@') != std::string::npos)
            for (const auto& other : linked)
                if (templateOf(other) == name)
                    return true;
    }
    return false;
}

UnitDomain::State UnitDomain::state(const std::string& name) const
{
    // Checked first because a masked unit may still have its old links, and the mask overrides
    // them.
    if (isMasked(name))
        return State::masked;
    if (isLinked(name))
        return State::enabled;
    auto path = unitFile(name);
    if (!path)
        return State::unlinked;
    auto file = KeyFile::load(*path);
    if (!file)
        return State::unlinked;
    // An [Install] section alone is not enough: one of these keys needs a non-empty first value,
    // otherwise there is nothing to link.
    for (const char* key : {"WantedBy", "RequiredBy", "UpheldBy", "Alias"})
        if (file->value("Install", key).value_or("") != "")
            return State::disabled;
    return State::unlinked;
}

} // namespace quorvel
