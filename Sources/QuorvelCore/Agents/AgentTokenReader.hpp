#pragma once
// Today's token use of the coding agents, read from the conversation logs they keep under the home folder
// (Claude Code under .claude/projects, Codex under .codex/sessions). Each log is read incrementally: a file's
// offset moves past whole lines only, so a line still being written is read once it is complete. Everything
// starts afresh when the local day changes. Only reads; not safe for concurrent use.

#include "QuorvelCore/Agents/AgentTokens.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class AgentTokenReader {
public:
    struct FileState {
        // Bytes consumed; always just after a newline, or 0.
        std::uint64_t offset = 0;
        AgentKind kind = AgentKind::claudeCode;
        std::string key;
        std::optional<std::int64_t> codexTotal;
        std::optional<AgentState> codexState;
        std::optional<double> codexStateAt;
    };

    // Bytes read from a log at a time.
    static constexpr std::size_t blockBytes = 4 << 20;
    // A longer line is no log line of an agent: it is passed over without being kept whole in memory.
    static constexpr std::size_t lineLimit = 16 << 20;
    // More unread bytes than any agent writes: the file is passed over by its size, never read through, and
    // only what is added to it later is read.
    static constexpr std::uint64_t unreadLimit = 512ull << 20;
    // More tokens than one model call can use or one line can report: such a figure is no reading.
    static constexpr std::int64_t lineTokenLimit = 10'000'000;
    // Time stamps before 2000, or more than a day after now, are no readings: they neither count nor pin
    // the plan limits.
    static constexpr double earliestStamp = 946'684'800;
    static constexpr double latestStampAhead = 86'400;

    explicit AgentTokenReader(std::string home) : home_(std::move(home)) {}

    // Today's figures; `now` in seconds since 1970, the day and its hours from `calendar`.
    AgentTokens read(double now, const Calendar& calendar);

    // The ".jsonl" files below `folder`, at most `depth` levels down, modified at or after `since`; hidden
    // entries and links are passed over.
    static std::vector<std::string> logs(const std::string& folder, double since, int depth);
    // A JSON number as a whole count: integers as they are, fractions truncated, everything else 0; values
    // beyond the 64-bit range are held at its ends.
    static std::int64_t integer(const json::Value* value);
    // The agents' time stamps.
    static std::optional<double> date(std::string_view text);

private:
    void scan(const std::string& path, AgentKind kind, const std::string& key, double midnight,
              const Calendar& calendar);
    void consume(std::string_view lines, FileState& state, double midnight, const Calendar& calendar);
    void claudeLine(std::string_view line, FileState& state, double midnight, const Calendar& calendar);
    void codexLine(std::string_view line, FileState& state, double midnight, const Calendar& calendar);
    void codexLimits(const json::Value& rateLimits, std::optional<double> at);
    void add(std::int64_t count, AgentKind kind, const std::string& key, double at, const Calendar& calendar);
    void rebuildCodexStates();
    // The line's time stamp when it is a plausible one.
    std::optional<double> timestampOf(const json::Value& object) const;

    std::string home_;
    std::map<std::string, FileState> files_;
    std::set<std::string> seen_;
    std::string day_;
    double now_ = 0;
    AgentTokens tokens_;
};

} // namespace quorvel
