// Which executables are coding agents, and the agents' time stamps.

#include "QuorvelCore/Agents/AgentKind.hpp"
#include "QuorvelCore/Agents/InternetDateTime.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The near misses pin down the rule: "codex-x86_64-unknown-linux-musl" counts as Codex while
// "claude-tool" and "mycodex" count as nothing, so neither a shared prefix rule nor a substring
// search would pass. The "versions/2.1.0" and "vendor/rg" rows have to be told by their folders,
// since the last part names no agent.
TEST(AgentKindOf, TellsAgentsByTheirExecutablePathAlone)
{
    struct Case {
        const char* path;
        std::optional<AgentKind> kind;
    } cases[] = {
        {"/opt/tools/claude", AgentKind::claudeCode},
        {"/home/ann/.local/share/claude/versions/2.1.0", AgentKind::claudeCode}, // the native install
        {"/usr/lib/node_modules/@anthropic-ai/claude-code/vendor/rg", AgentKind::claudeCode},
        {"/usr/local/bin/codex", AgentKind::codex},
        {"/home/ann/.npm/bin/codex-x86_64-unknown-linux-musl", AgentKind::codex},
        {"/usr/local/bin/claude/", AgentKind::claudeCode}, // a trailing slash is ignored
        {"/usr/local/bin/claude-tool", std::nullopt},
        {"/usr/local/bin/mycodex", std::nullopt},
        {"/usr/bin/node", std::nullopt}, // an npm install runs as node and is not recognised
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agentKindOf(std::string_view(c.path)), c.kind) << c.path;
    // An absent path gives no kind, just as the empty one in the table does.
    EXPECT_EQ(agentKindOf(std::optional<std::string>()), std::nullopt);
}

// Most refused rows differ from an accepted one in a single detail, such as a lower-case letter,
// an offset without its colon, or a dot with no digits after it. An offset is subtracted to reach
// UTC: 10:15:30+01:00 is 3600 s earlier than 10:15:30Z, and -02:30 is 9000 s later.
TEST(InternetDateTime, ReadsExactlyTheTwoInternetForms)
{
    const double march1 = 1740824130; // 2025-03-01T10:15:30Z
    struct Case {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2025-03-01T10:15:30.123Z", march1 + 0.123},
        {"2025-03-01T10:15:30Z", march1},
        {"2025-03-01T10:15:30+01:00", march1 - 3600},
        {"2025-03-01T10:15:30.5-02:30", march1 + 9000 + 0.5},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2025-02-29T00:00:00Z", std::nullopt}, // not a leap year
        {"2025-03-01t10:15:30Z", std::nullopt},
        {"2025-03-01T10:15:30z", std::nullopt},
        {"2025-03-01T10:15:30+0100", std::nullopt},
        {"2025-03-01T10:15:30", std::nullopt},
        {"2025-03-01T24:00:00Z", std::nullopt},
        {"2025-03-01T10:15:30.Z", std::nullopt},
        {"2025-03-01T10:15:30Zjunk", std::nullopt},
        {"20250301101530", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = parseInternetDateTime(c.text);
        // Stops the test on a mismatch, so the expected value below is read only when there is
        // one.
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value()) << c.text;
        if (parsed) {
            // Near 1.7e9 neighbouring doubles lie about 2.4e-7 apart, so a fraction such as .123
            // is compared with a tolerance a few steps wide.
            EXPECT_NEAR(*parsed, *c.seconds, 1e-6) << c.text;
        }
    }
}

} // namespace
} // namespace quorvel
