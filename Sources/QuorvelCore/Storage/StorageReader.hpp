#pragma once
// Answers the storage screen's questions: which volumes are mounted and how full they are, how the disk that
// holds the user's files divides up, how much the installed apps take, and which processes hold a volume.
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

    explicit StorageReader(Environment environment) : environment_(std::move(environment)) {}
    // This machine: "/", $HOME, statvfs and the system-information module.
    static Environment machine();

    // The browsable volumes, the root file system first, otherwise in mount order.
    std::vector<VolumeInfo> volumes() const;
    // Used space of the volume mounted exactly at `mountPoint`; none when it is not a mount point.
    std::optional<std::uint64_t> used(const std::string& mountPoint) const;
    // The breakdown of the data volume (the file system holding the home folder); none when its figures
    // cannot be read.
    std::optional<StorageBreakdown> breakdown(std::optional<std::uint64_t> apps) const;
    // Distinct positive process ids holding files on the volume.
    std::vector<std::int32_t> holders(const std::string& mountPoint) const;
    // Where apps are installed on Linux: /opt, flatpak and snap stores, and the user's own app folders.
    std::vector<std::string> appFolders() const;

    // Bytes allocated to regular files under the folders; links are never followed and unreadable entries
    // are passed over.
    static std::uint64_t measureApps(const std::vector<std::string>& folders);

    // The arithmetic of the breakdown, given the data volume's figures and used space and the system's.
    static StorageBreakdown breakdown(const Figures& data, std::uint64_t dataUsed, std::uint64_t systemUsed,
                                      std::optional<std::uint64_t> apps);
    // Free space shown for a volume: available for important use when above 0, else plain available.
    static std::uint64_t freeSpace(const Figures& figures);

    // The file systems whose used space counts as the system's own, when they are not the data volume.
    static const std::vector<std::string>& systemMountPoints();

private:
    bool isBrowsable(const MountEntry& mount) const;
    std::string volumeName(const MountEntry& mount) const;
    void deviceKind(const MountEntry& mount, bool& internal, bool& ejectable) const;
    std::string base() const { return environment_.root == "/" ? std::string() : environment_.root; }

    Environment environment_;
};

} // namespace quorvel
