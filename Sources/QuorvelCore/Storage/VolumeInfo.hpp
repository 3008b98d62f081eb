#pragma once
// One mounted volume and how full it is.

#include <cstdint>
#include <string>

namespace quorvel {

struct VolumeInfo {
    // The volume's label, or the last path component of its mount point.
    std::string name;
    std::string mountPoint;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    bool isInternal = false;
    // Removable media or a disk on a USB bus: the storage screen offers to eject it.
    bool isEjectable = false;
    // The root file system.
    bool isStartup = false;

    const std::string& id() const { return mountPoint; }
    friend bool operator==(const VolumeInfo&, const VolumeInfo&) = default;
};

} // namespace quorvel
