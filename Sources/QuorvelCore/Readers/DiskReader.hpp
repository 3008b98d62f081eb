#pragma once
// Capacity of the data volume: the file system that holds the user's home folder.

#include "QuorvelCore/Model/DiskSample.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

class DiskReader {
public:
    // Total and free-to-users bytes of the file system holding `path`; absent when it cannot be read or its
    // total is 0.
    static std::optional<DiskSample> read(const std::string& path = dataVolumePath());
    // The sample of a statvfs answer: block counts times the fragment size; the free blocks that only root
    // may use are the reserve.
    static std::optional<DiskSample> fromBlocks(std::uint64_t blocks, std::uint64_t freeBlocks,
                                                std::uint64_t availableBlocks, std::uint64_t blockSize);
    // $HOME, else "/".
    static std::string dataVolumePath();
};

} // namespace quorvel
