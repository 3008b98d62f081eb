/*
 * Joins listening ports to sampled processes by pid to list development servers, and stops one
 * together with its descendants. Finding filters by working folder and executable, names each
 * server after its project root, then sorts. Stopping works on a separate process table: it checks
 * that the pid still belongs to the same process, collects the tree with parents first and signals
 * it in reverse. The caller supplies the function that sends the signals.
 */
#include "QuorvelCore/Dev/DevServers.hpp"

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessBuffer.hpp"
#include "QuorvelCore/Agents/AgentKind.hpp"
#include "QuorvelCore/Format/ReadingOrder.hpp"
#include "QuorvelCore/Model/Traffic.hpp"

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace quorvel::DevServers {

namespace {

// The folder that holds `folder`: "/" for a folder directly below the root, `folder` itself when it has no
// "/" at all.
std::string parentFolder(const std::string& folder)
{
    std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return folder;
    if (slash == 0)
        return "/";
    return folder.substr(0, slash);
}

bool hasEntry(const std::string& path)
{
    struct stat info{};
    // lstat does not follow links, so a ".git" link counts even when its target is gone.
    return ::lstat(path.c_str(), &info) == 0;
}

// An executable inside an app bundle or a coding agent: listening, but never a server the user started.
bool isExcludedExecutable(const std::string& path)
{
    return path.find(".app/") != std::string::npos || isCodingAgent(path);
}

// What one pid listens on, gathered from its port entries before the processes are walked.
struct Listening {
    std::vector<int> ports;
    std::string folder;
};

DevServer makeServer(const ProcessSample& process, const AppGroup& group, const Listening& listening,
                     const GitRoot& gitRoot)
{
    DevServer server;
    server.pid = process.pid;
    server.start = process.startTime;
    server.tool = process.name;
    // Without a git root the working folder itself is the project, so a server always gets a path.
    server.projectPath = gitRoot(listening.folder).value_or(listening.folder);
    server.project = std::string(lastPathComponent(server.projectPath));
    server.ports = listening.ports;
    std::sort(server.ports.begin(), server.ports.end());
    server.openedIn = group.name;
    if (group.kind == AppGroup::Kind::app)
        server.openedInBundlePath = group.bundlePath;
    server.memory = process.memory().value_or(0);
    server.cpuOfOneCore = process.cpuOfOneCore.value_or(0);
    server.movesData = Traffic::of(process) != Traffic::Level::quiet;
    return server;
}

} // namespace

std::optional<std::string> gitRoot(const std::string& folder, const std::string& home)
{
    std::string current = folder;
    for (int level = 0; level < gitRootLevels; ++level) {
        if (hasEntry(current + "/.git"))
            return current;
        std::string parent = parentFolder(current);
        // Tested before moving up, so `home` and "/" are not tried as parents. From
        // /home/a/web/api with home /home/a, the walk tries api, then web, and ends there.
        if (parent == current || parent == "/" || parent == home)
            return std::nullopt;
        current = std::move(parent);
    }
    return std::nullopt;
}

std::vector<DevServer> find(const Snapshot& snapshot, const std::string& home, const GitRoot& gitRoot)
{
    GitRoot rootOf = gitRoot ? gitRoot : [&home](const std::string& folder) {
        return DevServers::gitRoot(folder, home);
    };
    // The trailing slash keeps /home/ab from passing as inside /home/a; a process working in
    // `home` itself is left out too.
    const std::string inside = home + "/";
    std::unordered_map<std::int32_t, Listening> listening;
    for (const ListeningPort& port : snapshot.ports) {
        if (!port.workingFolder || !port.workingFolder->starts_with(inside))
            continue;
        // Several ports of one process share one entry, so it becomes one server with several
        // ports.
        Listening& entry = listening[port.pid];
        entry.ports.push_back(port.port);
        entry.folder = *port.workingFolder;
    }

    std::vector<DevServer> servers;
    if (listening.empty())
        return servers;
    // Walks the rows rather than the map, whose order is unspecified: this gives the row order
    // that equal projects keep after sorting.
    for (const AppGroup& group : snapshot.apps) {
        for (const ProcessSample& process : group.processes) {
            auto found = listening.find(process.pid);
            if (found == listening.end())
                continue;
            // A process whose path is unknown cannot be judged and stays in.
            if (process.path && isExcludedExecutable(*process.path))
                continue;
            servers.push_back(makeServer(process, group, found->second, rootOf));
        }
    }

    ReadingOrder keys;
    std::vector<std::pair<std::string, DevServer>> keyed;
    keyed.reserve(servers.size());
    // Each key is built once here instead of in every comparison. The server is moved only inside
    // emplace_back, after its key has been made.
    for (DevServer& server : servers)
        keyed.emplace_back(keys.key(server.project), std::move(server));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    servers.clear();
    for (auto& [key, server] : keyed)
        servers.push_back(std::move(server));
    return servers;
}

std::vector<std::int32_t> stopTargets(std::int32_t pid, const std::vector<ProcessLink>& table)
{
    // Indexes the table by parent, so each process's children are found without scanning the table
    // again.
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> children;
    for (const ProcessLink& link : table)
        children[link.ppid].push_back(link.pid);

    std::vector<std::int32_t> result;
    std::unordered_set<std::int32_t> taken;
    std::vector<std::int32_t> stack{pid};
    while (!stack.empty()) {
        std::int32_t next = stack.back();
        stack.pop_back();
        // The limit cuts off what the walk has not reached yet; the server comes first in the
        // walk, so it is never the one dropped.
        if (result.size() >= stopLimit)
            break;
        // Pids below 2 are not ordinary targets: 1 is init, and kill gives 0 and negative numbers
        // a group meaning. The taken check ends the walk even if the table holds a loop or a
        // repeated pid.
        if (next < 2 || taken.contains(next))
            continue;
        result.push_back(next);
        taken.insert(next);
        auto found = children.find(next);
        // The last child pushed is visited first. If 10 has children 11 and 12, and 11 has child
        // 13, the result is 10, 12, 11, 13.
        if (found != children.end())
            stack.insert(stack.end(), found->second.begin(), found->second.end());
    }
    return result;
}

std::vector<std::int32_t> stopTargets(std::int32_t pid, const Snapshot& snapshot)
{
    return stopTargets(pid, processLinks(snapshot));
}

std::vector<ProcessLink> processLinks(const Snapshot& snapshot)
{
    std::vector<ProcessLink> links;
    for (const AppGroup& group : snapshot.apps)
        for (const ProcessSample& process : group.processes)
            links.push_back({process.pid, process.ppid, process.startTime});
    return links;
}

std::vector<ProcessLink> scanProcesses()
{
    csysinfo::ProcessBuffer buffer;
    csysinfo::ProcessBuffer::Listing listing = buffer.listMachine(false);
    std::vector<ProcessLink> links;
    links.reserve(static_cast<std::size_t>(listing.count));
    for (int i = 0; i < listing.count; ++i)
        links.push_back({listing.records[i].pid, listing.records[i].ppid, listing.records[i].start_usec});
    return links;
}

bool stop(const DevServer& server, const std::vector<ProcessLink>& table, const StopActions& actions)
{
    auto isServer = [&](const ProcessLink& link) { return link.pid == server.pid; };
    auto now = std::find_if(table.begin(), table.end(), isServer);
    // Checked before anything is sent: a missing pid, another start time or an empty send function
    // leaves all processes alone.
    if (now == table.end() || now->start != server.start || !actions.send)
        return false;

    std::unordered_map<std::int32_t, std::uint64_t> starts;
    // Gives each target the start time from this same table, so the sender can tell it from a
    // later process with its pid. For a repeated pid the first entry stays, the one find_if also
    // picks.
    for (const ProcessLink& link : table)
        starts.emplace(link.pid, link.start);
    std::vector<std::int32_t> targets = stopTargets(server.pid, table);

    bool stoppedServer = false;
    // Parents precede their descendants in the list, so going backwards signals children first:
    // 13, 11, 12, 10 for the tree 10, 12, 11, 13.
    for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
        if (*target == actions.ownPid)
            continue;
        int result = actions.send(ProcessKey{*target, starts[*target]}, SIGTERM);
        // Only the server's own result counts; a descendant that fails to take the signal neither
        // stops the loop nor changes the answer.
        if (*target == server.pid)
            stoppedServer = result == 0;
    }
    return stoppedServer;
}

} // namespace quorvel::DevServers
