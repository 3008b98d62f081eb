#pragma once
// Claude Code's own files about a running session: the record it keeps per process and the end of the
// session's transcript, from which it tells whether the agent works or waits for the user. Only read.

#include "QuorvelCore/Agents/AgentState.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class ClaudeFiles {
public:
    struct Record {
        std::string sessionID;
        std::string folder;
        std::optional<std::string> status;
        friend bool operator==(const Record&, const Record&) = default;
    };

    // How much of a transcript's end is read: enough for the last turns of any conversation.
    static constexpr std::size_t transcriptTailBytes = 262'144;

    explicit ClaudeFiles(const std::string& home) : root(home + "/.claude") {}

    // Claude Code's name for a project folder: every character but an ASCII letter or digit becomes "-".
    static std::string encode(std::string_view folder);
    // Whether a session id may become a file name: non-empty, and each code point a letter, a number or "-".
    static bool isUsableSessionID(std::string_view id);

    std::optional<Record> record(std::int32_t pid) const;
    std::string transcript(const Record& record) const;
    std::optional<AgentState> state(std::int32_t pid) const;

    // The last `bytes` bytes of a regular file; empty when it cannot be read.
    static std::string tail(const std::string& path, std::size_t bytes);
    // What the newest deciding line of a transcript's end says; absent when no line decides.
    static std::optional<AgentState> state(std::string_view transcriptTail);

    const std::string root;
};

} // namespace quorvel
