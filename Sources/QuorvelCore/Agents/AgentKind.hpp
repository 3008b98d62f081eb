#pragma once
// Which AI coding agent a process is, told by its executable's path alone.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class AgentKind { claudeCode, codex };

constexpr std::array<AgentKind, 2> allAgentKinds{AgentKind::claudeCode, AgentKind::codex};

std::string_view rawValue(AgentKind kind);
std::optional<AgentKind> agentKindFromRaw(std::string_view raw);
// The agent's product name, as the user knows it.
std::string agentName(AgentKind kind);

// The agent an executable belongs to, from its path; absent for every other program and for no path. The
// process name is never consulted: many programs are called "node".
std::optional<AgentKind> agentKindOf(const std::optional<std::string>& path);
std::optional<AgentKind> agentKindOf(std::string_view path);

// The last component of a path, a trailing "/" ignored ("/w/site/" gives "site").
std::string_view lastPathComponent(std::string_view path);

// Whether the executable is a coding agent's. Alerts, the agents screen and the developer tools share this
// test.
inline bool isCodingAgent(std::string_view path)
{
    return agentKindOf(path).has_value();
}

} // namespace quorvel
