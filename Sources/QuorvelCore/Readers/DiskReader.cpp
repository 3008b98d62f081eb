/*
 * Turns one statvfs call into byte counts for the file system behind a path, by default the one
 * holding the home folder.
 */
#include "QuorvelCore/Readers/DiskReader.hpp"

#include <algorithm>
#include <cstdlib>
#include <sys/statvfs.h>

namespace quorvel {

std::string DiskReader::dataVolumePath()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? home : "/";
}

std::optional<DiskSample> DiskReader::read(const std::string& path)
{
    struct statvfs info;
    if (statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    return fromBlocks(info.f_blocks, info.f_bfree, info.f_bavail, info.f_frsize);
}

std::optional<DiskSample> DiskReader::fromBlocks(std::uint64_t blocks, std::uint64_t freeBlocks,
                                                 std::uint64_t availableBlocks, std::uint64_t blockSize)
{
    // Clamping in this order keeps available within free and free within blocks, so the unsigned
    // subtraction below cannot wrap: 100 blocks with 30 free and 40 available give 30 available
    // and a reserve of 0.
    freeBlocks = std::min(freeBlocks, blocks);
    availableBlocks = std::min(availableBlocks, freeBlocks);
    DiskSample sample{blocks * blockSize, availableBlocks * blockSize, (freeBlocks - availableBlocks) * blockSize};
    if (sample.total < 1)
        return std::nullopt;
    return sample;
}

} // namespace quorvel
