// Lines of /proc/net/tcp and /proc/net/tcp6.
#pragma once

#include <cstdint>

namespace quorvel::csysinfo {

struct TcpSocket {
    uint8_t localAddress[16] = {}; // network byte order; the first 4 bytes for IPv4
    uint16_t localPort = 0;        // host byte order
    uint8_t state = 0;             // 0x0A is LISTEN
    uint64_t inode = 0;
    bool ipv6 = false;

    bool isListening() const { return state == 0x0A; }
    // IPv4 127.0.0.0/8, or exactly ::1.
    bool isLoopback() const;
};

// Parses one table line; false for the header and anything malformed. The kernel prints each address as
// 32-bit words in host byte order (one word for IPv4, four for IPv6), so the words are converted back to
// bytes in this machine's order.
bool parseTcpLine(const char* line, bool ipv6, TcpSocket* out);

} // namespace quorvel::csysinfo
