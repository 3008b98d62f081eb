/*
 * Builds the agent sessions of one snapshot. find() picks out the agent processes, drops helpers
 * and asks for the folder of the rest; sessions() gathers those of the same kind and folder,
 * reduces each group to one session and sorts the result. A session's state weighs CPU use against
 * what the agents report: Codex by folder through the token logs, Claude Code by process through a
 * callback. Nothing is kept between calls, so processes, tokens and the current time are all
 * passed in.
 */
#include "QuorvelCore/Agents/Agents.hpp"

#include "CSysInfo/CSysInfo.h"
#include "QuorvelCore/Agents/ClaudeFiles.hpp"
#include "QuorvelCore/Format/ReadingOrder.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <climits>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

namespace quorvel::Agents {

namespace {

constexpr std::string_view deletedSuffix = " (deleted)";

// The state a process reports about itself, or absent.
std::optional<AgentState> reportedState(const AgentProcess& process, const AgentTokens& tokens,
                                        const ReportedState& claudeState)
{
    // Codex states are filed by folder, so Codex processes sharing a folder get the same report.
    // Other agents are asked one process at a time, and an empty callback counts as no report.
    if (process.kind == AgentKind::codex) {
        auto found = tokens.codexStates.find(process.folder);
        if (found == tokens.codexStates.end())
            return std::nullopt;
        return found->second;
    }
    return claudeState ? claudeState(process) : std::nullopt;
}

// Null when either the kind or the key is missing. The pointer leads into `table`, so it holds
// only while that map keeps the entry.
template <class Value>
const Value* lookUp(const std::map<AgentKind, std::map<std::string, Value>>& table, AgentKind kind,
                    const std::string& key)
{
    auto byKind = table.find(kind);
    if (byKind == table.end())
        return nullptr;
    auto found = byKind->second.find(key);
    return found == byKind->second.end() ? nullptr : &found->second;
}

// Needs a non-empty group of one kind and one folder, as front() stands for all of them. The
// earliest process gives the start time and where the agent was opened; CPU and memory are summed
// over the group.
AgentSession makeSession(std::vector<AgentProcess> group, const AgentTokens& tokens, const std::string& home,
                         double now, const ReportedState& claudeState)
{
    // Earliest started first; a process without a start time counts as starting last.
    std::stable_sort(group.begin(), group.end(), [](const AgentProcess& a, const AgentProcess& b) {
        double startA = a.started.value_or(std::numeric_limits<double>::infinity());
        double startB = b.started.value_or(std::numeric_limits<double>::infinity());
        return startA < startB;
    });
    const AgentProcess& first = group.front();
    const std::string key = tokenKey(first.kind, first.folder);

    // Each process is measured alone: two at 1.5% leave the session not busy, although its summed
    // CPU reads 3%.
    bool busy = std::any_of(group.begin(), group.end(),
                            [](const AgentProcess& p) { return p.cpuOfOneCore >= busyPercentOfOneCore; });
    AgentState state = busy ? AgentState::working() : AgentState::idle();
    // Null when no activity is filed for this folder, and a "working" report then stands however
    // old it is. Otherwise it still stands at exactly 1800 s without tokens and gives way to idle
    // at 1801 s.
    const double* lastActivity = lookUp(tokens.lastActivity, first.kind, key);
    for (const AgentProcess& process : group) {
        auto reported = reportedState(process, tokens, claudeState);
        if (!reported)
            continue;
        // A "working" report from an agent that has used no CPU and no tokens for half an hour is stale:
        // the agent ended without saying so.
        if (reported->kind == AgentState::Case::working && !busy && lastActivity &&
            now - *lastActivity > staleAfterSeconds)
            reported = AgentState::idle();
        // The report of highest precedence wins, so one waiting process makes the whole session
        // wait even while another is busy. A second waiting report replaces the first, which
        // leaves the waiting time of the process started last.
        if (reported->precedence() > state.precedence() ||
            (reported->kind == AgentState::Case::waitingForYou &&
             state.kind == AgentState::Case::waitingForYou))
            state = *reported;
    }
    if (busy && state.kind == AgentState::Case::idle)
        state = AgentState::working();

    AgentSession session;
    // Made of kind and folder without a pid, so the id stays the same when the agent in that
    // folder is restarted.
    session.id = std::string(rawValue(first.kind)) + ":" + first.folder;
    session.kind = first.kind;
    session.project = projectName(first.folder, home);
    session.folder = first.folder;
    session.state = state;
    session.started = first.started;
    session.openedIn = first.openedIn;
    session.openedInBundlePath = first.openedInBundlePath;
    session.openedInPID = first.openedInPID;
    for (const AgentProcess& process : group) {
        session.pids.push_back(process.pid);
        session.cpuOfOneCore += process.cpuOfOneCore;
        session.memory += process.memory;
    }
    if (const std::int64_t* count = lookUp(tokens.byProject, first.kind, key))
        session.tokensToday = *count;
    return session;
}

} // namespace

std::optional<std::string> workingFolder(std::int32_t pid)
{
    char buffer[PATH_MAX + 1] = {};
    if (!csi_process_cwd(pid, buffer, sizeof buffer))
        return std::nullopt;
    std::string folder(buffer);
    // A link that filled the buffer may have been cut: a wrong folder is worse than none.
    if (folder.size() >= sizeof buffer - 1)
        return std::nullopt;
    // The kernel marks a removed folder; the agent still works in what it was.
    if (folder.ends_with(deletedSuffix))
        folder.resize(folder.size() - deletedSuffix.size());
    return folder;
}

std::vector<AgentProcess> find(const Snapshot& snapshot, const FolderLookup& folder)
{
    // All agent pids are gathered before any process is judged, because a helper may come before
    // its parent in the snapshot.
    std::unordered_map<std::int32_t, AgentKind> kinds;
    for (const AppGroup& group : snapshot.apps)
        for (const ProcessSample& sample : group.processes)
            if (auto kind = agentKindOf(sample.path))
                kinds[sample.pid] = *kind;
    if (kinds.empty())
        return {};

    std::vector<AgentProcess> found;
    for (const AppGroup& group : snapshot.apps) {
        for (const ProcessSample& sample : group.processes) {
            auto kind = kinds.find(sample.pid);
            if (kind == kinds.end())
                continue;
            // Only the direct parent counts, and only if it is of the same kind: Codex started by
            // Claude Code stays an agent of its own.
            auto parent = kinds.find(sample.ppid);
            if (parent != kinds.end() && parent->second == kind->second)
                continue;
            // Asked after the helper test, so no folder is looked up for a process that is dropped
            // anyway. With an empty lookup no agent is found.
            auto where = folder ? folder(sample.pid) : std::nullopt;
            if (!where || *where == "/")
                continue;
            AgentProcess process;
            process.pid = sample.pid;
            process.kind = kind->second;
            process.folder = *where;
            // Zero means no known start and leaves `started` absent, which sorts last within a
            // session. A value of 1,500,000 becomes 1.5.
            if (sample.startTime != 0)
                process.started = static_cast<double>(sample.startTime) / 1'000'000.0;
            process.cpuOfOneCore = sample.cpuOfOneCore.value_or(0);
            process.memory = sample.memory().value_or(0);
            process.openedIn = group.name;
            if (group.kind == AppGroup::Kind::app) {
                process.openedInBundlePath = group.bundlePath;
                process.openedInPID = group.mainPID;
            }
            found.push_back(std::move(process));
        }
    }
    return found;
}

// Must give the same key the token figures are filed under. The encoded form is not unique: "/a/b"
// and "/a-b" both become "-a-b", so two such Claude Code folders look up the same count.
std::string tokenKey(AgentKind kind, const std::string& folder)
{
    return kind == AgentKind::codex ? folder : ClaudeFiles::encode(folder);
}

std::string projectName(const std::string& folder, const std::string& home)
{
    if (folder == home)
        return tr("Home folder");
    return std::string(lastPathComponent(folder));
}

std::vector<AgentSession> sessions(const std::vector<AgentProcess>& processes, const AgentTokens& tokens,
                                   const std::string& home, double now, const ReportedState& claudeState)
{
    // Grouped by the real folder and not by the token key, so folders whose encoded names coincide
    // remain separate sessions. The map also hands the groups on in a fixed order, by kind and
    // then folder.
    std::map<std::pair<AgentKind, std::string>, std::vector<AgentProcess>> groups;
    for (const AgentProcess& process : processes)
        groups[{process.kind, process.folder}].push_back(process);

    struct Keyed {
        AgentSession session;
        // The reading key of the project name, made once per session so that the comparisons need
        // not rebuild it.
        std::string nameKey;
    };
    ReadingOrder order;
    std::vector<Keyed> keyed;
    keyed.reserve(groups.size());
    for (auto& [key, group] : groups) {
        AgentSession session = makeSession(std::move(group), tokens, home, now, claudeState);
        std::string nameKey = order.key(session.project);
        keyed.push_back({std::move(session), std::move(nameKey)});
    }
    // A total order: state, then the name as read (case ignored), then its exact bytes, then the agent.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        int precedenceA = a.session.state.precedence(), precedenceB = b.session.state.precedence();
        if (precedenceA != precedenceB)
            return precedenceA > precedenceB;
        if (a.nameKey != b.nameKey)
            return a.nameKey < b.nameKey;
        if (a.session.project != b.session.project)
            return a.session.project < b.session.project;
        // Sessions of one agent can still tie here when their folders end in the same name, such
        // as "/x/app" and "/y/app". The stable sort then keeps the map's folder order.
        return rawValue(a.session.kind) < rawValue(b.session.kind);
    });
    std::vector<AgentSession> sorted;
    sorted.reserve(keyed.size());
    for (Keyed& entry : keyed)
        sorted.push_back(std::move(entry.session));
    return sorted;
}

} // namespace quorvel::Agents
