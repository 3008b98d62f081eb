/*
 * Turns the kernel's mountinfo text into mount entries and finds the mount that a path lies on.
 * read() loads the text and passes it to parse(); holding() then searches the resulting list. No
 * state is kept between calls, so a list is a snapshot that later mounts do not alter.
 */
#include "QuorvelCore/Storage/MountTable.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <cstdio>

namespace quorvel {

namespace {

// Decodes the three-digit octal escapes mountinfo uses for characters such as spaces: "\040" gives
// 0*64 + 4*8 + 0 = 32, a space. The first digit stops at 3 because "\377" is 255, the largest
// byte. Anything else, including a cut-off escape, is copied unchanged.
std::string unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out +=
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The parts are views into the line, valid only while its text lives. Runs of spaces produce no
// empty parts.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

std::vector<MountEntry> MountTable::parse(std::string_view text)
{
    std::vector<MountEntry> mounts;
    for (std::string_view rest = text; !rest.empty();) {
        std::string_view line = TextParsing::takeLine(rest);
        // id parent major:minor root mountpoint options [optional fields...] - type source superoptions
        auto parts = fields(line);
        // Optional fields vary in number, so the "-" is searched for from index 6, its earliest
        // place. In "25 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" it is at 7, the type at 8 and
        // the source at 9. Without a "-" the line is skipped.
        size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-")
            ++separator;
        if (parts.size() < 6 || separator + 2 >= parts.size())
            continue;
        MountEntry entry;
        std::string device(parts[2]);
        if (std::sscanf(device.c_str(), "%u:%u", &entry.major, &entry.minor) != 2)
            continue;
        // Decoded only after splitting, so an escaped space in a path cannot break it into two
        // fields.
        entry.root = unescaped(parts[3]);
        entry.mountPoint = unescaped(parts[4]);
        entry.fileSystemType = std::string(parts[separator + 1]);
        entry.source = unescaped(parts[separator + 2]);
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

// An unreadable file gives an empty list, the same as a table without usable lines.
std::vector<MountEntry> MountTable::read(const std::string& root)
{
    std::optional<std::string> text =
        sysfile::readAll((root == "/" ? std::string() : root) + "/proc/self/mountinfo");
    if (!text)
        return {};
    return parse(*text);
}

bool MountTable::isPseudoFileSystem(std::string_view type)
{
    static const std::string_view pseudo[] = {
        "proc",       "sysfs",       "tmpfs",           "devtmpfs",  "devpts",   "cgroup",
        "cgroup2",    "securityfs",  "pstore",          "bpf",       "debugfs",  "tracefs",
        "configfs",   "fusectl",     "mqueue",          "hugetlbfs", "autofs",   "binfmt_misc",
        "rpc_pipefs", "nsfs",        "overlay",         "squashfs",  "efivarfs", "ramfs",
        "selinuxfs",  "fuse.portal", "fuse.gvfsd-fuse", "nfsd",      "ramfs",    "aufs",
        "fuse.lxcfs", "zram",
    };
    // Names must match in full: "fuse.portal" is listed, but another "fuse." type is not caught by
    // it.
    for (auto name : pseudo)
        if (type == name)
            return true;
    return false;
}

// The longest matching mount point wins. The result points into `mounts`, so it must not outlive
// that vector or a change to it; it is null when nothing matches.
const MountEntry* MountTable::holding(const std::vector<MountEntry>& mounts, std::string_view path)
{
    const MountEntry* best = nullptr;
    for (const auto& mount : mounts) {
        std::string_view point = mount.mountPoint;
        // The character after the prefix must be a slash, so "/media/a" does not hold "/media/ab".
        // "/" needs its own case because it already ends in that slash.
        bool holds = point == "/" || path == point ||
                     (path.size() > point.size() && path.substr(0, point.size()) == point &&
                      path[point.size()] == '/');
        // The later of two mounts on the same point is the one in view.
        if (holds && (!best || point.size() >= best->mountPoint.size()))
            best = &mount;
    }
    return best;
}

} // namespace quorvel
