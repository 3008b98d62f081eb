#pragma once
// One listening TCP port of a process.

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

struct ListeningPort {
    int port = 0;
    std::int32_t pid = 0;
    std::string processName;
    // Other machines can connect: some listening socket on this port is bound to a non-loopback address.
    bool openToNetwork = false;
    std::optional<std::string> workingFolder;

    // "pid:port", pid first.
    std::string id() const { return std::to_string(pid) + ":" + std::to_string(port); }

    friend bool operator==(const ListeningPort&, const ListeningPort&) = default;
};

} // namespace quorvel
