#pragma once
// The startup data volume.

#include <algorithm>
#include <cstdint>

namespace quorvel {

struct DiskSample {
    std::uint64_t total = 0;
    // What the person can still write (statvfs's available blocks).
    std::uint64_t free = 0;
    // Blocks the file system keeps back for root (ext4 reserves 5 % by default): neither free to the person
    // nor taken by any file.
    std::uint64_t reserved = 0;

    DiskSample() = default;
    DiskSample(std::uint64_t total, std::uint64_t free, std::uint64_t reserved = 0)
        : total(total), free(free), reserved(reserved)
    {
    }

    // What files take, as df counts Used: total less free and reserved.
    std::uint64_t used() const
    {
        const std::uint64_t left = total - std::min(free, total);
        return left - std::min(reserved, left);
    }

    // free / total; 1 when total is 0.
    double freeFraction() const
    {
        return total == 0 ? 1.0 : static_cast<double>(free) / static_cast<double>(total);
    }

    friend bool operator==(const DiskSample&, const DiskSample&) = default;
};

} // namespace quorvel
