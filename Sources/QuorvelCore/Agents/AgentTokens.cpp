/*
 * Sums token counts over projects and over both agents, with an addition that stops at the 64-bit
 * limits.
 */
#include "QuorvelCore/Agents/AgentTokens.hpp"

#include <limits>

namespace quorvel {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // Only operands of the same sign can overflow, so b's sign picks the limit: max + 1 stays max,
    // min + -1 stays min.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

std::int64_t AgentTokens::total(AgentKind kind) const
{
    auto found = byProject.find(kind);
    if (found == byProject.end())
        return 0;
    std::int64_t sum = 0;
    for (const auto& [key, count] : found->second)
        sum = saturatingAdd(sum, count);
    return sum;
}

std::int64_t AgentTokens::total() const
{
    return saturatingAdd(total(AgentKind::claudeCode), total(AgentKind::codex));
}

} // namespace quorvel
