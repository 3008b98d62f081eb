#pragma once
// From one sampling pass to the agent sessions the agents screen shows: which processes are coding agents,
// in which folder each works, and whether it is working, idle or waiting for the user. Pure functions.

#include "QuorvelCore/Agents/AgentProcess.hpp"
#include "QuorvelCore/Agents/AgentSession.hpp"
#include "QuorvelCore/Agents/AgentTokens.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

namespace Agents {

using FolderLookup = std::function<std::optional<std::string>(std::int32_t pid)>;
using ReportedState = std::function<std::optional<AgentState>(const AgentProcess&)>;

// Below this share of one core an agent counts as doing nothing.
constexpr double busyPercentOfOneCore = 2.0;
// A "working" report whose project used no tokens for longer than this is stale.
constexpr double staleAfterSeconds = 1800;

// The process's working folder; absent when it cannot be read.
std::optional<std::string> workingFolder(std::int32_t pid);

// The top-level agent processes of the pass, in its order. A process whose parent is an agent of the same
// kind is that agent's helper, not an agent of its own; one without a folder, or working in "/", is skipped.
std::vector<AgentProcess> find(const Snapshot& snapshot, const FolderLookup& folder = workingFolder);

// The key under which the token logs file a folder's tokens.
std::string tokenKey(AgentKind kind, const std::string& folder);
// "Home folder" for the home folder itself, else the folder's last component.
std::string projectName(const std::string& folder, const std::string& home);

// One session per agent kind and folder, waiting sessions first, then working, then idle, each by project.
std::vector<AgentSession> sessions(const std::vector<AgentProcess>& processes, const AgentTokens& tokens,
                                   const std::string& home, double now, const ReportedState& claudeState);

} // namespace Agents

} // namespace quorvel
