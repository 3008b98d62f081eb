#pragma once
// The two lines of "QuorvelHelper --self-test": what the helper can read, and what it sees of the fans.

#include "QuorvelShared/FanRecords.hpp"

#include <optional>
#include <string>

namespace quorvel::SelfTest {

// "QuorvelHelper 1.1, protocol 2: read N processes as uid U, B bytes, team T"
std::string processLine(std::size_t processes, unsigned uid, std::size_t bytes,
                        const std::optional<std::string>& team);
// "fans: [\"#0 2150 rpm (1200–6000), mode 0, target unreadable\"]; unlock key absent; controllable"
std::string fanLine(const FanStatusWire& status);

} // namespace quorvel::SelfTest
