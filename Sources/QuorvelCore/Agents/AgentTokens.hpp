#pragma once
// Today's token figures of the coding agents, and the newest Codex plan limits.

#include "QuorvelCore/Agents/AgentKind.hpp"
#include "QuorvelCore/Agents/AgentState.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quorvel {

struct CodexLimits {
    struct Window {
        // Percent of the window's allowance used, as Codex writes it (not clamped).
        double usedPercent = 0;
        std::int64_t minutes = 0;
        // Seconds since 1970.
        std::optional<double> resetsAt;
        friend bool operator==(const Window&, const Window&) = default;
    };

    std::optional<std::string> plan;
    std::optional<Window> primary;
    std::optional<Window> secondary;
    // The time stamp of the log line that carried the record, seconds since 1970.
    double asOf = 0;

    friend bool operator==(const CodexLimits&, const CodexLimits&) = default;
};

struct AgentTokens {
    // Tokens per agent and project key (the encoded folder for Claude Code, the folder itself for Codex).
    std::map<AgentKind, std::map<std::string, std::int64_t>> byProject;
    // Tokens per agent and local hour of the day (0 to 23).
    std::map<AgentKind, std::map<int, std::int64_t>> byHour;
    // Per agent and project key, the newest time stamp of a counted line (seconds since 1970).
    std::map<AgentKind, std::map<std::string, double>> lastActivity;
    // The state each Codex working folder last reported.
    std::map<std::string, AgentState> codexStates;
    std::optional<CodexLimits> codexLimits;

    // The kind's tokens over every project; saturates rather than overflows.
    std::int64_t total(AgentKind kind) const;
    std::int64_t total() const;

    friend bool operator==(const AgentTokens&, const AgentTokens&) = default;
};

// a + b, held within the 64-bit range: a log can claim any figure.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

} // namespace quorvel
