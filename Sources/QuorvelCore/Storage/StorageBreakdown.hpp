#pragma once
// How the disk that holds the user's files divides into the system, apps, files and data, clearable space and
// free space.

#include <cstdint>
#include <optional>

namespace quorvel {

struct StorageBreakdown {
    // Capacity of the data volume (the file system holding the home folder).
    std::uint64_t total = 0;
    // The system's own files: its trees measured on the data volume.
    std::uint64_t macOS = 0;
    // The installed apps' size the caller measured; none when not measured (then counted in filesAndData).
    std::optional<std::uint64_t> apps;
    std::uint64_t filesAndData = 0;
    // Space the system can free on demand.
    std::uint64_t clearable = 0;
    std::uint64_t free = 0;
    // Blocks the file system keeps back for root: neither used by any file nor free to the person.
    std::uint64_t reserved = 0;

    friend bool operator==(const StorageBreakdown&, const StorageBreakdown&) = default;
};

} // namespace quorvel
