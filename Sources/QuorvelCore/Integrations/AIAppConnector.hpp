#pragma once
// Registers the MCP server with AI apps on this machine, so that they can start it: the companion tool's
// full path as the command and "mcp" as its one argument, under the server name "quorvel". For the Claude
// desktop app, Codex and Cursor an entry is merged into the app's own configuration file, after a copy of the
// old file is written next to it; for Claude Code its own "claude mcp add" is run with an argument vector.

#include "QuorvelCore/Integrations/AIApp.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class AIAppConnector {
public:
    // Why connecting failed. `domain` is "file" for file errors (codes below), "json" for an unreadable
    // configuration and "Quorvel" for the "claude" tool's exit status.
    struct Failure {
        static constexpr int noSuchFile = 4;
        static constexpr int readCorruptFile = 259;
        static constexpr int writeFailed = 512;
        std::string domain;
        int code = 0;
        std::string description;
        bool operator==(const Failure&) const = default;
    };

    struct Places {
        // The user's home folder.
        std::string home;
        // The companion tool: Contents/Helpers/quorvel of this installation.
        std::string toolPath;
        // Where the "claude" tool is looked for, in order.
        std::vector<std::string> claudeCandidates;
        // Whether a desktop app (the Claude desktop app, Cursor) is installed.
        std::function<bool(AIApp)> hasDesktopApp;
    };

    // The places of this user on this machine.
    static Places systemPlaces();
    // The "claude" places for a home folder.
    static std::vector<std::string> claudeCandidates(const std::string& home);

    explicit AIAppConnector(Places places);

    bool isInstalled(AIApp app) const;
    // Whether the app's configuration has the server; false when it cannot be read.
    bool isConnected(AIApp app) const;
    // Writes the registration (or runs "claude mcp add"); absent on success.
    std::optional<Failure> connect(AIApp app) const;

    // The lines connecting adds, for showing.
    std::string preview(AIApp app) const;
    // The JSON lines for pasting by hand.
    std::string snippet() const;
    // The shell command that connecting runs for Claude Code, for showing and pasting.
    std::string claudeCodeCommand() const;
    std::string tomlBlock() const;
    static std::string restartHint(AIApp app);

    // The configuration file of `app` below `home`; none for Claude Code, whose tool writes its own.
    static std::optional<std::string> configPath(AIApp app, const std::string& home);
    // The first executable "claude" of the candidates.
    std::optional<std::string> claudeCLI() const;

    // `existing` with the server set under "mcpServers", pretty-printed with sorted keys.
    static std::optional<std::string> merged(const std::optional<std::string>& existing,
                                             const std::string& command, Failure* failure);
    // `existing` with the TOML block appended after one blank line, unless it already has the table.
    static std::string mergedTOML(const std::optional<std::string>& existing, const std::string& block);
    // `text` as a TOML basic string, quotes included.
    static std::string tomlString(const std::string& text);

private:
    std::optional<Failure> runClaudeCode() const;
    bool hasServer(const std::string& file) const;

    Places places_;
};

} // namespace quorvel
