/*
 * Converts between agent kinds, their raw strings and executable paths; the path rules are tried
 * in turn and the first match wins.
 */
#include "QuorvelCore/Agents/AgentKind.hpp"

namespace quorvel {

std::string_view rawValue(AgentKind kind)
{
    return kind == AgentKind::claudeCode ? "claudeCode" : "codex";
}

std::optional<AgentKind> agentKindFromRaw(std::string_view raw)
{
    if (raw == "claudeCode")
        return AgentKind::claudeCode;
    if (raw == "codex")
        return AgentKind::codex;
    return std::nullopt;
}

std::string agentName(AgentKind kind)
{
    return kind == AgentKind::claudeCode ? "Claude Code" : "Codex";
}

std::string_view lastPathComponent(std::string_view path)
{
    // The size check leaves a lone "/" in place, for which the result is then empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<AgentKind> agentKindOf(std::string_view path)
{
    std::string_view last = lastPathComponent(path);
    // The last component need not be "claude" here: for "/home/u/.local/share/claude/versions/1.0"
    // it is "1.0", so the folder decides.
    if (path.find("/.local/share/claude/versions/") != std::string_view::npos)
        return AgentKind::claudeCode;
    if (last == "claude")
        return AgentKind::claudeCode;
    if (path.find("/claude-code/") != std::string_view::npos)
        return AgentKind::claudeCode;
    if (last == "codex" || last.starts_with("codex-"))
        return AgentKind::codex;
    return std::nullopt;
}

std::optional<AgentKind> agentKindOf(const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    // A plain std::string converts equally well to both overloads, so the view is named to avoid
    // an ambiguous call.
    return agentKindOf(std::string_view(*path));
}

} // namespace quorvel
