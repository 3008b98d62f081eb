#pragma once
// The CPU lines of /proc/stat folded into the four counters the CPU readers work with: user, nice, system
// (kernel, interrupts and time stolen by the hypervisor) and idle (idle and waiting for I/O). guest and
// guest_nice are already inside user and nice, so they are not added again.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel {

struct CPUTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;

    friend bool operator==(const CPUTicks&, const CPUTicks&) = default;
};

// The whole-machine "cpu" line; absent when there is none that parses.
std::optional<CPUTicks> parseTotalTicks(std::string_view procStat);
// The "cpuN" lines in file order.
std::vector<CPUTicks> parseCoreTicks(std::string_view procStat);

} // namespace quorvel
