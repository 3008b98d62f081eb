#pragma once
// The graphics processor.

#include <cstdint>
#include <optional>

namespace quorvel {

struct GPUSample {
    // How busy it is, 0 to 100.
    double percent = 0;
    std::optional<std::uint64_t> memoryBytes;

    friend bool operator==(const GPUSample&, const GPUSample&) = default;
};

} // namespace quorvel
