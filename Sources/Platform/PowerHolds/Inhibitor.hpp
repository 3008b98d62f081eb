#pragma once
// One inhibitor lock as logind lists it: what it holds off ("sleep", "idle", "shutdown", … joined by ':'),
// who took it, why, "block" or "delay", and the user and process that hold it.

#include <cstdint>
#include <string>

namespace quorvel {

struct Inhibitor {
    std::string what;
    std::string who;
    std::string why;
    std::string mode;
    std::uint32_t uid = 0;
    std::uint32_t pid = 0;

    friend bool operator==(const Inhibitor&, const Inhibitor&) = default;
};

} // namespace quorvel
