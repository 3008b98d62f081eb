#pragma once
// One row of the agents screen: the processes of one agent kind working in one folder.

#include "QuorvelCore/Agents/AgentKind.hpp"
#include "QuorvelCore/Agents/AgentState.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct AgentSession {
    // The kind's raw value, ":", the folder.
    std::string id;
    AgentKind kind = AgentKind::claudeCode;
    std::string project;
    std::string folder;
    // Earliest started first.
    std::vector<std::int32_t> pids;
    AgentState state;
    std::optional<double> started;
    double cpuOfOneCore = 0;
    std::uint64_t memory = 0;
    std::optional<std::int64_t> tokensToday;
    std::string openedIn;
    std::optional<std::string> openedInBundlePath;
    std::optional<std::int32_t> openedInPID;

    friend bool operator==(const AgentSession&, const AgentSession&) = default;
};

} // namespace quorvel
