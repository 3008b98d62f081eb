// Byte counters of every TCP socket of the machine, from the kernel's socket diagnostics (sock_diag netlink).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace quorvel::nettop {

struct ByteCounts {
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;

    ByteCounts& operator+=(const ByteCounts& other)
    {
        bytesIn += other.bytesIn;
        bytesOut += other.bytesOut;
        return *this;
    }
    bool operator==(const ByteCounts&) const = default;
};

// Socket inode -> bytes received and bytes acknowledged by the peer (tcp_info), for IPv4 and IPv6 TCP sockets
// that have an inode. None when the kernel cannot be asked at all.
std::optional<std::unordered_map<uint64_t, ByteCounts>> readTcpSocketCounters();

} // namespace quorvel::nettop
