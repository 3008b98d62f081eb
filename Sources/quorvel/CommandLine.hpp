#pragma once
// The companion tool's command line: which answer to print, and how.

#include "QuorvelCore/CLI/MacAnswers.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct CommandLine {
    enum class Command { mcp, status, why, top, ports, process, history };

    Command command = Command::status;
    // Print the answer's JSON dictionary instead of its text.
    bool json = false;
    int limit = 10;
    MacAnswers::Sort sort = MacAnswers::Sort::cpu;
    int hours = 24;
    std::string name;

    // Absent for a command line that is not one of the forms in `usage()`.
    static std::optional<CommandLine> parse(const std::vector<std::string>& arguments);
    static std::string usage();
};

} // namespace quorvel
