#pragma once
// The mounts of /proc/self/mountinfo.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    // The folder of the file system that is mounted here ("/" unless it is a bind mount of a sub-folder).
    std::string root;
    std::string mountPoint;
    std::string fileSystemType;
    // The device or source ("/dev/sda1", "server:/export", "tmpfs").
    std::string source;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

class MountTable {
public:
    // Parses mountinfo text; malformed lines are skipped. Octal escapes ("\040") in paths are decoded.
    static std::vector<MountEntry> parse(std::string_view text);
    // Reads `root` + "/proc/self/mountinfo"; empty when it cannot be read.
    static std::vector<MountEntry> read(const std::string& root);

    // File systems that are not storage a person browses: kernel interfaces, memory, containers' layers,
    // compressed app images and desktop portals.
    static bool isPseudoFileSystem(std::string_view type);

    // The entry whose mount point holds `path` (the longest mount point that is `path` or a folder above it).
    static const MountEntry* holding(const std::vector<MountEntry>& mounts, std::string_view path);
};

} // namespace quorvel
