#pragma once
// One running top-level agent process and the app row it was found under.

#include "QuorvelCore/Agents/AgentKind.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

struct AgentProcess {
    std::int32_t pid = 0;
    AgentKind kind = AgentKind::claudeCode;
    // The process's working folder.
    std::string folder;
    // Seconds since 1970; absent when the sample had no start time.
    std::optional<double> started;
    double cpuOfOneCore = 0;
    std::uint64_t memory = 0;
    // The name of the app row the process was grouped under: the app the agent was opened in.
    std::string openedIn;
    std::optional<std::string> openedInBundlePath;
    std::optional<std::int32_t> openedInPID;

    friend bool operator==(const AgentProcess&, const AgentProcess&) = default;
};

} // namespace quorvel
