#pragma once
// What the disk service lists, as far as ejecting needs it: the file systems with their mount points and the
// drive each sits on, and whether a drive can be ejected or powered off. Filled from GetManagedObjects.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct UDisksObjects {
    struct FileSystem {
        std::vector<std::string> mountPoints;
        // The drive's object path; "/" for none (a loop device, a partition of nothing removable).
        std::string drive = "/";
    };
    struct Drive {
        bool ejectable = false;
        bool canPowerOff = false;
    };
    std::map<std::string, FileSystem> fileSystems;
    std::map<std::string, Drive> drives;

    struct Target {
        std::string fileSystem;
        std::optional<std::string> drive;
        bool eject = false;
        bool powerOff = false;
        friend bool operator==(const Target&, const Target&) = default;
    };
    // The file system mounted at `mountPoint` and what to do with its drive after unmounting it; none when no
    // file system is mounted there.
    std::optional<Target> target(const std::string& mountPoint) const;
};

} // namespace quorvel
