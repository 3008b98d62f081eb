#pragma once
// The program's first decision: "--mcp" anywhere on the command line hands the whole process over to the
// companion tool inside the bundle; everything else starts the app.

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::QuorvelMain {

// True when one argument after the program's name is exactly "--mcp".
bool wantsCompanionTool(int argc, const char* const* argv);

// The companion tool of the bundle holding `executable` (…/Contents/MacOS/Quorvel): …/Contents/Helpers/quorvel.
std::filesystem::path companionToolPath(const std::filesystem::path& executable);

// The error line written when the tool cannot be started: "Quorvel: couldn't start <path>\n".
std::string startFailureLine(const std::filesystem::path& tool);

// Replaces this process with the companion tool, arguments [path, "mcp"] and no path search. When that fails
// it writes startFailureLine to standard error and exits with status 1. Never returns.
[[noreturn]] void forwardToCLI();

} // namespace quorvel::QuorvelMain
