// From a sampling pass to agent sessions: which processes count, how they group, their state and order.

#include "QuorvelCore/Agents/Agents.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <map>

namespace quorvel {
namespace {

// Each sample is named "node", so a test that finds an agent among them has found it by something
// other than the name. The fixed footprint is what the memory expectation reads back.
ProcessSample sample(std::int32_t pid, std::int32_t ppid, std::optional<std::string> path, double cpu = 0,
                     std::uint64_t start = 0)
{
    ProcessSample s;
    s.pid = pid;
    s.ppid = ppid;
    s.path = std::move(path);
    s.name = "node";
    s.cpuOfOneCore = cpu;
    s.startTime = start;
    s.footprint = 1000;
    return s;
}

// The returned lookup holds its own copy of the table, so it stays valid after the argument is
// gone. A pid missing from the table stands for a process whose folder can't be read.
Agents::FolderLookup folders(std::map<std::int32_t, std::string> table)
{
    return [table](std::int32_t pid) -> std::optional<std::string> {
        auto found = table.find(pid);
        return found == table.end() ? std::nullopt : std::optional(found->second);
    };
}

// Each process that must not be listed fails for one reason. 102 has a folder and a Codex path, so
// only its Codex parent 101 rules it out, while 101 stays because its own parent is an agent of
// another kind. 103 has a usable folder too, which leaves the missing path as the cause.
TEST(AgentsFind, ListsTopLevelAgentsWithAFolder)
{
    Snapshot snapshot;
    AppGroup terminal;
    terminal.name = "Terminal";
    terminal.kind = AppGroup::Kind::app;
    terminal.bundlePath = "/usr/share/applications/org.gnome.Terminal.desktop";
    terminal.mainPID = 10;
    terminal.processes = {
        sample(100, 10, "/home/ann/.local/share/claude/versions/2.1.0"),
        sample(101, 100, "/usr/local/bin/codex"),     // Codex started inside Claude Code: its own agent
        sample(102, 101, "/usr/local/bin/codex-x86"), // Codex's own helper: not listed
        sample(103, 10, std::nullopt),                // no path, never an agent
        sample(104, 10, "/usr/local/bin/claude"),     // works in "/": not listed
        sample(105, 10, "/usr/local/bin/claude"),     // folder unreadable: not listed
    };
    snapshot.apps = {terminal};
    auto found = Agents::find(
        snapshot,
        folders({{100, "/work/site"}, {101, "/work/site"}, {102, "/work/site"}, {103, "/work"}, {104, "/"}}));
    // The checks below index two entries, so a wrong count has to end the test here.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].pid, 100);
    EXPECT_EQ(found[0].kind, AgentKind::claudeCode);
    EXPECT_EQ(found[0].openedIn, "Terminal");
    EXPECT_EQ(found[0].openedInPID, 10);
    EXPECT_EQ(found[0].memory, 1000u);
    // The samples carry a start time of 0, which is reported as no start time and not as a moment
    // in 1970.
    EXPECT_EQ(found[0].started, std::nullopt);
    EXPECT_EQ(found[1].pid, 101);
    EXPECT_EQ(found[1].kind, AgentKind::codex);
}

// The opener's name is built from the pid, so a session's openedIn shows which of its processes
// supplied it.
AgentProcess process(std::int32_t pid, AgentKind kind, std::string folder, double cpu = 0,
                     std::optional<double> started = std::nullopt)
{
    AgentProcess p;
    p.pid = pid;
    p.kind = kind;
    p.folder = std::move(folder);
    p.cpuOfOneCore = cpu;
    p.started = started;
    p.memory = 100;
    p.openedIn = "app" + std::to_string(pid);
    return p;
}

// A fixed clock makes ages exact, so a limit can be tested to the second.
const double now = 1'800'000'000;

TEST(AgentsSessions, GroupsByKindAndFolderEarliestFirst)
{
    // The later-started process 2 is passed in first, so the expected order 1, 2 can't come from
    // the input order. The start time and opener come from process 1, while CPU and memory are
    // sums: 0.5 + 2 = 2.5 and 100 + 100 = 200.
    auto sessions = Agents::sessions({process(2, AgentKind::claudeCode, "/home/ann/site", 2, 200),
                                      process(1, AgentKind::claudeCode, "/home/ann/site", 0.5, 100),
                                      process(3, AgentKind::codex, "/home/ann/site"),
                                      process(4, AgentKind::codex, "/home/ann")},
                                     {}, "/home/ann", now, nullptr);
    ASSERT_EQ(sessions.size(), 3u);
    const AgentSession& claude = sessions[0]; // working sorts first
    EXPECT_EQ(claude.id, "claudeCode:/home/ann/site");
    EXPECT_EQ(claude.project, "site");
    EXPECT_EQ(claude.pids, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(claude.started, 100);
    EXPECT_EQ(claude.openedIn, "app1");
    EXPECT_DOUBLE_EQ(claude.cpuOfOneCore, 2.5);
    EXPECT_EQ(claude.memory, 200u);
    EXPECT_EQ(claude.state, AgentState::working()) << "one process at 2 % of one core";
    // The folder equals the home folder passed in, so the project gets this label instead of the
    // last path part "ann". Both remaining sessions are idle, and "Home folder" sorts before
    // "site".
    EXPECT_EQ(sessions[1].project, "Home folder");
    EXPECT_EQ(sessions[2].id, "codex:/home/ann/site");
}

// Both limits are inclusive on the working side: 2.0 % of a core is enough, and a report of
// working still holds when the last tokens are exactly 1800 s old. With no token activity at all
// the report also stands, as there is no age to call stale. High CPU overrides a report of idle.
TEST(AgentsSessions, StateFromCpuReportsAndStaleness)
{
    const std::string folder = "/w/site";
    // The key comes from the same function the code under test offers, so the activity is filed
    // under this folder's key and not under the raw path.
    const std::string key = Agents::tokenKey(AgentKind::claudeCode, folder);
    auto working = [](const AgentProcess&) -> std::optional<AgentState> { return AgentState::working(); };
    auto idle = [](const AgentProcess&) -> std::optional<AgentState> { return AgentState::idle(); };
    AgentTokens activeAt1800, activeAt1801;
    activeAt1800.lastActivity[AgentKind::claudeCode][key] = now - 1800;
    activeAt1801.lastActivity[AgentKind::claudeCode][key] = now - 1801;

    struct Case {
        const char* name;
        double cpu;
        AgentTokens tokens;
        Agents::ReportedState reported;
        AgentState expected;
    } cases[] = {
        {"1.9 % and no report", 1.9, {}, nullptr, AgentState::idle()},
        {"2.0 % and no report", 2.0, {}, nullptr, AgentState::working()},
        {"working, tokens 1800 s ago", 0, activeAt1800, working, AgentState::working()},
        {"working, tokens 1801 s ago: stale", 0, activeAt1801, working, AgentState::idle()},
        {"working, no tokens today", 0, {}, working, AgentState::working()},
        {"busy but reporting idle", 5, {}, idle, AgentState::working()},
    };
    for (const Case& c : cases) {
        auto sessions = Agents::sessions({process(1, AgentKind::claudeCode, folder, c.cpu)}, c.tokens,
                                         "/home", now, c.reported);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].state, c.expected) << c.name;
    }
}

TEST(AgentsSessions, WaitingBeatsWorkingAndTheLaterProcessGivesTheTime)
{
    std::map<std::int32_t, AgentState> reports{{1, AgentState::waitingForYou(36000)},
                                               {2, AgentState::working()},
                                               {3, AgentState::waitingForYou(40000)}};
    // The lookup refers to the map above, which outlives the calls. A pid without an entry would
    // throw, so each process used with it needs a report.
    auto reported = [&](const AgentProcess& p) -> std::optional<AgentState> { return reports.at(p.pid); };
    auto two = Agents::sessions(
        {process(1, AgentKind::claudeCode, "/w", 0, 1), process(2, AgentKind::claudeCode, "/w", 0, 2)}, {},
        "/home", now, reported);
    EXPECT_EQ(two[0].state, AgentState::waitingForYou(36000));
    // Both processes wait, so the state alone can't decide. Process 3 started at 3 and process 1
    // at 1, so the time is 40000 from process 3.
    auto both = Agents::sessions(
        {process(3, AgentKind::claudeCode, "/w", 0, 3), process(1, AgentKind::claudeCode, "/w", 0, 1)}, {},
        "/home", now, reported);
    EXPECT_EQ(both[0].state, AgentState::waitingForYou(40000)) << "the later-started process supplies since";

    // Codex states are keyed by the folder itself. With no reporter passed and no CPU use, the
    // waiting state can only come from this entry.
    AgentTokens codex;
    codex.codexStates["/w"] = AgentState::waitingForYou(5);
    auto fromLogs = Agents::sessions({process(4, AgentKind::codex, "/w")}, codex, "/home", now, nullptr);
    EXPECT_EQ(fromLogs[0].state, AgentState::waitingForYou(5));
}

// The order is waiting, working, then idle, and names are compared without regard to case. Equal
// names still need a fixed order: "/w/Alpha" comes before "/x/alpha", and for "beta" claudeCode
// comes before codex although the Codex process is passed in first.
TEST(AgentsSessions, SortsByStateThenNameInATotalOrder)
{
    auto reported = [](const AgentProcess& p) -> std::optional<AgentState> {
        // Waiting with no known time still has to sort first.
        return p.pid == 9 ? std::optional(AgentState::waitingForYou(std::nullopt)) : std::nullopt;
    };
    auto sessions = Agents::sessions(
        {process(1, AgentKind::codex, "/w/beta"), process(2, AgentKind::claudeCode, "/w/beta"),
         process(3, AgentKind::claudeCode, "/w/Alpha"), process(4, AgentKind::claudeCode, "/x/alpha"),
         process(5, AgentKind::claudeCode, "/w/zed", 50), process(9, AgentKind::claudeCode, "/w/yak")},
        {}, "/home", now, reported);
    std::vector<std::string> ids;
    for (const auto& s : sessions)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"claudeCode:/w/yak", "claudeCode:/w/zed", "claudeCode:/w/Alpha",
                                             "claudeCode:/x/alpha", "claudeCode:/w/beta", "codex:/w/beta"}));
}

TEST(AgentsSessions, SortsNamesAsReadUnderTheCLocale)
{
    // This system's default locale when LANG is unset; its collation puts every capital first.
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // The default locale belongs to the whole process, so other tests would see this change until
    // it is put back.
    icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
    auto sessions = Agents::sessions({process(1, AgentKind::claudeCode, "/w/Beta"),
                                      process(2, AgentKind::claudeCode, "/w/alpha"),
                                      process(3, AgentKind::claudeCode, "/w/Charlie")},
                                     {}, "/home", now, nullptr);
    // Restored before the expectation, so a failed check can't leave the locale changed. If the
    // first call failed, this one does nothing, because ICU skips work on a failed status, and the
    // default was never changed.
    icu::Locale::setDefault(previous, status);
    std::vector<std::string> projects;
    for (const auto& s : sessions)
        projects.push_back(s.project);
    EXPECT_EQ(projects, (std::vector<std::string>{"alpha", "Beta", "Charlie"}));
}

TEST(AgentsSessions, TokensTodayComeFromTheFoldersKey)
{
    AgentTokens tokens;
    // The two agents file the same folder differently: for Claude Code "/w/my_app" becomes
    // "-w-my-app", with slashes and underscores turned into hyphens, while Codex keeps the path as
    // it is.
    tokens.byProject[AgentKind::claudeCode]["-w-my-app"] = 2130;
    tokens.byProject[AgentKind::codex]["/w/my_app"] = 900;
    auto sessions = Agents::sessions({process(1, AgentKind::claudeCode, "/w/my_app"),
                                      process(2, AgentKind::codex, "/w/my_app"),
                                      process(3, AgentKind::codex, "/w/other")},
                                     tokens, "/home", now, nullptr);
    std::map<std::string, std::optional<std::int64_t>> byID;
    for (const auto& s : sessions)
        byID[s.id] = s.tokensToday;
    EXPECT_EQ(byID["claudeCode:/w/my_app"], 2130);
    EXPECT_EQ(byID["codex:/w/my_app"], 900);
    // A folder without an entry has no figure, which is kept apart from a count of 0.
    EXPECT_EQ(byID["codex:/w/other"], std::nullopt);
    // The total adds up both agents, 2130 + 900. Unlike a session's figure, the total for an agent
    // without entries is 0.
    EXPECT_EQ(tokens.total(), 3030);
    EXPECT_EQ(AgentTokens().total(AgentKind::codex), 0);
}

} // namespace
} // namespace quorvel
