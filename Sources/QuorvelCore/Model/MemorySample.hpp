#pragma once
// Memory of the whole machine, in bytes.

#include "QuorvelCore/Model/MemoryPressure.hpp"

#include <cstdint>

namespace quorvel {

struct MemorySample {
    std::uint64_t total = 0;
    // total − MemAvailable, as free(1) counts it; app + wired + compressed.
    std::uint64_t used = 0;
    std::uint64_t app = 0;
    std::uint64_t wired = 0;
    std::uint64_t compressed = 0;
    std::uint64_t cached = 0;
    std::uint64_t free = 0;
    std::uint64_t swapUsed = 0;
    MemoryPressure pressure = MemoryPressure::normal;

    friend bool operator==(const MemorySample&, const MemorySample&) = default;
};

} // namespace quorvel
