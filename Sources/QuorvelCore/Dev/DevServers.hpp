#pragma once
// Picks the development servers out of one sampling pass, names each by its project, and stops one together
// with the processes it started.
//
// A server is stopped by pid and start time, never by name: on Linux the kernel's name of a process (comm, at
// most 15 bytes) and the sampler's name (the executable's file name) differ for most interpreters
// ("python3" runs as python3.11), so a name check would refuse nearly every server. The process tree is read
// again from /proc when the user confirms, and every signal goes through an exact-process signaller that
// re-checks the start time just before sending.

#include "QuorvelCore/Dev/DevServer.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

namespace DevServers {

// Folders tried for a ".git" entry: the folder itself and at most seven enclosing ones.
constexpr int gitRootLevels = 8;
// Processes one stop signals at most: the server and its first descendants.
constexpr std::size_t stopLimit = 64;

using GitRoot = std::function<std::optional<std::string>(const std::string& folder)>;

// The nearest folder, starting with `folder` itself, that holds an entry ".git" (file, folder or link). The
// walk stops below the root folder and below `home`: "/" is never tried, `home` only when it is `folder`.
std::optional<std::string> gitRoot(const std::string& folder, const std::string& home);

// The servers of `snapshot`: processes listening on a port whose working folder lies inside `home`, apart
// from apps' own executables and coding agents; sorted by project as people read it (case ignored), equal
// projects in row order. `gitRoot` finds a folder's project root; by default gitRoot(folder, home).
std::vector<DevServer> find(const Snapshot& snapshot, const std::string& home, const GitRoot& gitRoot = {});

// One process of a process table, as far as stopping needs it.
struct ProcessLink {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::uint64_t start = 0;
    friend bool operator==(const ProcessLink&, const ProcessLink&) = default;
};

// The pid and its descendants, depth first, at most 64; pids below 2 are never included.
std::vector<std::int32_t> stopTargets(std::int32_t pid, const std::vector<ProcessLink>& table);
std::vector<std::int32_t> stopTargets(std::int32_t pid, const Snapshot& snapshot);

// The processes of a pass as a process table.
std::vector<ProcessLink> processLinks(const Snapshot& snapshot);
// Every process running now, read from /proc.
std::vector<ProcessLink> scanProcesses();

struct StopActions {
    // This program's own pid, which is never signalled.
    std::int32_t ownPid = 0;
    // Sends a signal to exactly that process; 0 on success, else an errno.
    std::function<int(const ProcessKey& process, int signal)> send;
};

// Sends SIGTERM to the server's descendants in `table`, deepest first, then to the server. Nothing is sent
// when the server's pid in `table` has another start time than the one it was found with (the pid was
// reused). True when the server itself was signalled.
bool stop(const DevServer& server, const std::vector<ProcessLink>& table, const StopActions& actions);

} // namespace DevServers

} // namespace quorvel
