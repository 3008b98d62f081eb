#pragma once
// Runs the companion tool as a child with its own environment and standard input, and collects what it
// writes on standard output and standard error.

#include "Support/TemporaryFolder.hpp"

#include <string>
#include <vector>

namespace quorvel::testing {

struct ToolResult {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// The companion tool of this build.
std::string toolPath();

// Runs `arguments` (the program first) with `environment` added to this process's own, feeding `input`.
// A child still running after 60 seconds is killed.
ToolResult runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::string& input = {});

// A home for one test: XDG folders below a temporary folder, the MCP switch set as asked.
struct ToolHome {
    TemporaryFolder folder;
    explicit ToolHome(bool mcpOn);
    std::vector<std::string> environment() const;
};

// A stand-in for a desktop app: a copy of sleep with a desktop entry named `name` in the home's data folder,
// running until the object goes.
struct FakeDesktopApp {
    int pid = -1;
    FakeDesktopApp(const ToolHome& home, const std::string& name);
    ~FakeDesktopApp();
};

std::vector<std::string> lines(const std::string& text);

} // namespace quorvel::testing
