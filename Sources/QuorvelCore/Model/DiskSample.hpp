#pragma once
// The startup data volume.

#include <cstdint>

namespace quorvel {

struct DiskSample {
    std::uint64_t total = 0;
    std::uint64_t free = 0;

    // free / total; 1 when total is 0.
    double freeFraction() const
    {
        return total == 0 ? 1.0 : static_cast<double>(free) / static_cast<double>(total);
    }

    friend bool operator==(const DiskSample&, const DiskSample&) = default;
};

} // namespace quorvel
