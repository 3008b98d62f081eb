#pragma once
// Answers the storage screen's questions: which volumes are mounted and how full they are, how the disk that
// holds the user's files divides up, how much the system's own files and the installed apps take, and which
// processes hold a volume.
// Every call blocks on the file system (measuring apps walks whole trees); callers run them off the main
// thread.

#include "QuorvelCore/Storage/MountTable.hpp"
#include "QuorvelCore/Storage/StorageBreakdown.hpp"
#include "QuorvelCore/Storage/VolumeInfo.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class StorageReader {
public:
    // A file system's capacity figures in bytes. Linux has no space the system frees on demand, so the two
    // available figures are the same there.
    struct Figures {
        std::uint64_t total = 0;
        // Available for important use (what the system could free included).
        std::optional<std::int64_t> availableImportant;
        std::optional<std::int64_t> available;
    };

    struct Environment {
        // Where proc/self/mountinfo, sys/ and dev/disk/by-label are read.
        std::string root = "/";
        std::string home;
        // Figures of the file system mounted at a path; absent when they cannot be read.
        std::function<std::optional<Figures>(const std::string&)> figures;
        // Used bytes of the volume mounted exactly at a path; 0 when it is not a mount point.
        std::function<std::uint64_t(const std::string&)> used;
        // Process ids with files open on the volume of a path, into a buffer of the given capacity.
        std::function<int(const std::string&, std::int32_t*, int)> holders;
    };

    // What one walk of the system's own folders and the app folders found on the data volume.
    struct Installed {
        // Allocated bytes of the distribution's own trees (programs, boot files, settings, package data).
        std::uint64_t system = 0;
        std::uint64_t apps = 0;
        // Regular files counted, for the measurement's speed.
        std::uint64_t files = 0;
        friend bool operator==(const Installed&, const Installed&) = default;
    };

    explicit StorageReader(Environment environment) : environment_(std::move(environment)) {}
    // This machine: "/", $HOME, statvfs and the system-information module.
    static Environment machine();

    // The browsable volumes, the root file system first, otherwise in mount order.
    std::vector<VolumeInfo> volumes() const;
    // Used space of the volume mounted exactly at `mountPoint`; none when it is not a mount point.
    std::optional<std::uint64_t> used(const std::string& mountPoint) const;
    // The breakdown of the data volume (the file system holding the home folder); none when its figures
    // cannot be read. `systemFiles` is the measured size of the system's own trees (0 without it).
    std::optional<StorageBreakdown> breakdown(std::optional<std::uint64_t> apps,
                                              std::optional<std::uint64_t> systemFiles = std::nullopt) const;
    // Distinct positive process ids holding files on the volume.
    std::vector<std::int32_t> holders(const std::string& mountPoint) const;
    // Where apps are installed on Linux: /opt, the flatpak and snap stores, and the user's own app folders.
    std::vector<std::string> appFolders() const;
    // The distribution's own trees: programs, boot files, settings and the package manager's data.
    std::vector<std::string> systemFolders() const;
    // Walks the system's folders and the app folders, counting only what lies on the data volume (other
    // file systems mounted below them are not entered). Slow: run it at background priority.
    Installed measureInstalled() const;

    // Bytes allocated to regular files under the folders; links are never followed, unreadable entries
    // are passed over and a file with several names counts once.
    static std::uint64_t measureApps(const std::vector<std::string>& folders);

    // The arithmetic of the breakdown, given the data volume's figures and used space (total less the free
    // blocks, as df's Used) and the measured system trees. The blocks reserved for root (total − used −
    // available) are their own part, so that the parts add up to the total.
    static StorageBreakdown breakdown(const Figures& data, std::uint64_t dataUsed, std::uint64_t systemFiles,
                                      std::optional<std::uint64_t> apps);
    // Free space shown for a volume: available for important use when above 0, else plain available.
    static std::uint64_t freeSpace(const Figures& figures);

    // The file systems of the system's own parts, not offered as volumes.
    static const std::vector<std::string>& systemMountPoints();
    // The distribution's name ("Debian GNU/Linux 12 (bookworm)") from os-release; none when unreadable.
    std::optional<std::string> systemName() const;

private:
    bool isBrowsable(const MountEntry& mount) const;
    std::string volumeName(const MountEntry& mount) const;
    void deviceKind(const MountEntry& mount, bool& internal, bool& ejectable) const;
    const MountEntry* dataVolume(const std::vector<MountEntry>& mounts) const;
    std::string base() const { return environment_.root == "/" ? std::string() : environment_.root; }

    Environment environment_;
};

} // namespace quorvel
