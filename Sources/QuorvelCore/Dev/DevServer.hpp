#pragma once
// A development server: a process the user started from a project folder that listens on a TCP port.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct DevServer {
    // Percent of one core from which a server counts as doing work (as does moving data).
    static constexpr double workingFloor = 2.0;

    std::int32_t pid = 0;
    // The process's name, such as node or python3.
    std::string tool;
    // The last component of projectPath.
    std::string project;
    // The git root that holds the working folder, else the working folder itself.
    std::string projectPath;
    // Listening TCP ports, ascending.
    std::vector<int> ports;
    // The apps-list row that holds the process: the app the server was opened in.
    std::string openedIn;
    // That row's bundle path when the row is an app.
    std::optional<std::string> openedInBundlePath;
    // Bytes: the footprint, else the resident estimate, else 0.
    std::uint64_t memory = 0;
    // Percent of one core.
    double cpuOfOneCore = 0;
    // Disk and network traffic at or above the levels that count as activity (Traffic::Level::active):
    // a server sending a download at little CPU is at work.
    bool movesData = false;
    // Microseconds since 1970 at which the process started: with `pid` it names this very process, so a
    // stop never reaches a later process that was given the same pid.
    std::uint64_t start = 0;

    std::int32_t id() const { return pid; }
    bool isWorking() const { return cpuOfOneCore >= workingFloor || movesData; }

    friend bool operator==(const DevServer&, const DevServer&) = default;
};

} // namespace quorvel
