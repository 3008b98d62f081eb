#pragma once
// Memory of the whole machine from /proc/meminfo, and its pressure from PSI (/proc/pressure/memory) together
// with the share of memory still available.
//
// Mapping onto the sample: app = AnonPages; wired = Unevictable + SUnreclaim + KernelStack + PageTables;
// compressed = Zswap (the compressed pool), else the zram devices' memory; cached = Cached + Buffers +
// SReclaimable − Shmem; swapUsed = SwapTotal − SwapFree.

#include "QuorvelCore/Model/MemorySample.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class MemoryReader {
public:
    // The sample; on failure every field 0 and pressure normal.
    static MemorySample read(const std::string& root = "/");
    // The same, absent when /proc/meminfo cannot be read (so the caller can tell fill from a reading).
    static std::optional<MemorySample> readChecked(const std::string& root = "/");

    // The sample from the texts of /proc/meminfo and /proc/pressure/memory (empty when unreadable), with the
    // compressed pool size when meminfo has no Zswap line.
    static std::optional<MemorySample> fromTexts(std::string_view meminfo, std::string_view pressure,
                                                 std::uint64_t zramBytes = 0);
    // The pressure level as the kernel's numbers: 1 normal, 2 warning, 4 critical. Critical when stalls of
    // every task reached 10 % over the last 10 s ("full avg10") or under 5 % of memory is available; warning
    // when some tasks stalled 10 % ("some avg10") or under 10 % is available.
    static int pressureLevel(std::string_view pressure, std::uint64_t availableBytes,
                             std::uint64_t totalBytes);
    // Above 3 critical, 2 or 3 warning, else normal.
    static MemoryPressure pressureFromLevel(int level);
};

} // namespace quorvel
