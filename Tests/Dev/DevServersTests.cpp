// Finding development servers in a pass, and stopping one with the processes it started.

#include "QuorvelCore/Dev/DevServers.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

namespace quorvel {
namespace {

const std::string home = "/home/ann";

// The start time is derived from the pid, 40 giving 1040, so a test can tell that it was carried
// over from the right process. The default parent 1 makes a process the top of its own tree.
ProcessSample process(std::int32_t pid, std::string name, std::optional<std::string> path, double cpu = 0,
                      std::int32_t ppid = 1)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.ppid = ppid;
    sample.startTime = 1000 + static_cast<std::uint64_t>(pid);
    sample.name = std::move(name);
    sample.path = std::move(path);
    sample.cpuOfOneCore = cpu;
    return sample;
}

AppGroup group(std::string name, AppGroup::Kind kind, std::vector<ProcessSample> processes,
               std::optional<std::string> bundlePath = std::nullopt)
{
    AppGroup row;
    // The id is copied from the name before the name is moved away; swapped, the id would be taken
    // from a moved-from string.
    row.id = name;
    row.name = std::move(name);
    row.kind = kind;
    row.bundlePath = std::move(bundlePath);
    row.processes = std::move(processes);
    return row;
}

// The pid comes first here, but the struct starts with the port number.
ListeningPort port(std::int32_t pid, int number, std::optional<std::string> folder)
{
    return ListeningPort{number, pid, "", false, std::move(folder)};
}

// Stands in for the lookup on disk. It matches the exact folder and does not walk up, and a folder
// not in the table has no git root. The table is captured by value because the function outlives
// this call.
DevServers::GitRoot roots(std::map<std::string, std::string> table)
{
    return [table](const std::string& folder) -> std::optional<std::string> {
        auto found = table.find(folder);
        if (found == table.end())
            return std::nullopt;
        return found->second;
    };
}

std::vector<std::string> projects(const std::vector<DevServer>& servers)
{
    std::vector<std::string> names;
    for (const DevServer& server : servers)
        names.push_back(server.project);
    return names;
}

TEST(DevServersFind, NamesAServerByTheGitRootThatHoldsItsFolder)
{
    Snapshot snapshot;
    ProcessSample node = process(40, "node", "/usr/bin/node", 3.5);
    // Both memory figures are set and differ, so the expected 5000 shows that the footprint is
    // preferred to the resident estimate.
    node.footprint = 5000;
    node.rssApprox = 9000;
    snapshot.apps = {group("Code", AppGroup::Kind::app, {node}, "/usr/share/applications/code.desktop")};
    // Two ports of one process must give one server. They are listed high to low, so the expected
    // order shows that they are sorted.
    snapshot.ports = {port(40, 5173, home + "/site/web"), port(40, 3000, home + "/site/web")};

    auto servers = DevServers::find(snapshot, home, roots({{home + "/site/web", home + "/site"}}));
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].pid, 40);
    EXPECT_EQ(servers[0].start, 1040u);
    EXPECT_EQ(servers[0].tool, "node");
    EXPECT_EQ(servers[0].project, "site");
    EXPECT_EQ(servers[0].projectPath, home + "/site");
    EXPECT_EQ(servers[0].ports, (std::vector<int>{3000, 5173}));
    EXPECT_EQ(servers[0].openedIn, "Code");
    EXPECT_EQ(servers[0].openedInBundlePath, "/usr/share/applications/code.desktop");
    EXPECT_EQ(servers[0].memory, 5000u);
    EXPECT_TRUE(servers[0].isWorking());

    // Without a git root the working folder is the project; a terminal row has no bundle path to show.
    snapshot.apps = {group("Terminal", AppGroup::Kind::unknown, {node}, "/usr/bin/gnome-terminal")};
    servers = DevServers::find(snapshot, home, roots({}));
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].project, "web");
    EXPECT_EQ(servers[0].projectPath, home + "/site/web");
    EXPECT_EQ(servers[0].openedInBundlePath, std::nullopt);
}

TEST(DevServersFind, TakesOnlyUserProgramsListeningFromInsideHome)
{
    // Each refused case breaks one condition on the folder or on the executable. The neighbour's
    // folder begins with the same characters as home, so a plain prefix test would take it; the
    // comparison has to end at a folder boundary. A path that cannot be read excludes nothing,
    // since only a known path can rule a program out.
    struct Case {
        const char* what;
        std::optional<std::string> folder;
        std::optional<std::string> path;
        bool isServer;
    } cases[] = {
        {"inside home", home + "/api", "/usr/bin/python3.11", true},
        {"the home folder itself", home, "/usr/bin/python3.11", false},
        {"a temporary folder", std::string("/tmp/api"), "/usr/bin/python3.11", false},
        {"a neighbour's home sharing the prefix", std::string("/home/anna/api"), "/usr/bin/python3.11", false},
        {"no working folder", std::nullopt, "/usr/bin/python3.11", false},
        {"an app bundle's executable", home + "/api", "/opt/Editor.app/Contents/MacOS/Editor", false},
        {"Claude Code", home + "/api", home + "/.local/share/claude/versions/2.1.0", false},
        {"Codex", home + "/api", std::string("/usr/local/bin/codex"), false},
        {"an executable that cannot be read", home + "/api", std::nullopt, true},
    };
    // With no git roots and one port per process, the count of servers depends on the case alone.
    for (const Case& c : cases) {
        Snapshot snapshot;
        snapshot.apps = {group("Terminal", AppGroup::Kind::unknown, {process(7, "tool", c.path)})};
        snapshot.ports = {port(7, 8000, c.folder)};
        EXPECT_EQ(DevServers::find(snapshot, home, roots({})).size(), c.isServer ? 1u : 0u) << c.what;
    }
}

TEST(DevServersFind, SortsProjectsAsReadWithCaseIgnoredAndKeepsRowOrderForEqualNames)
{
    Snapshot snapshot;
    snapshot.apps = {group("Terminal", AppGroup::Kind::unknown,
                           {process(1, "a", "/usr/bin/a"), process(2, "b", "/usr/bin/b"),
                            process(3, "c", "/usr/bin/c")}),
                     group("Editor", AppGroup::Kind::unknown, {process(4, "d", "/usr/bin/d")})};
    // The projects are the last folder names: beta, alpha, Alpha and Alpha for pids 1 to 4. A sort
    // by bytes would put "Alpha" before "alpha"; with case ignored the three are equal and stay in
    // row order, pids 2, 3, 4.
    snapshot.ports = {port(1, 1, home + "/beta"), port(2, 2, home + "/x/alpha"), port(3, 3, home + "/Alpha"),
                      port(4, 4, home + "/y/Alpha")};
    auto servers = DevServers::find(snapshot, home, roots({}));
    EXPECT_EQ(projects(servers), (std::vector<std::string>{"alpha", "Alpha", "Alpha", "beta"}));
    EXPECT_EQ(servers[0].pid, 2);
    EXPECT_EQ(servers[1].pid, 3);
    EXPECT_EQ(servers[2].pid, 4);
}

TEST(DevServersFind, MemoryFallsBackToTheResidentEstimateAndWorkStartsAtTwoPercent)
{
    Snapshot snapshot;
    // Just below the bound of 2; the last check in this test shows that exactly 2.0 counts as
    // working.
    ProcessSample quiet = process(8, "ruby", "/usr/bin/ruby", 1.9);
    quiet.rssApprox = 7000;
    ProcessSample unknown = process(9, "go", "/usr/bin/go");
    // No CPU reading at all, and no memory figure either: both come out as 0 and the server is
    // still listed.
    unknown.cpuOfOneCore.reset();
    snapshot.apps = {group("Terminal", AppGroup::Kind::unknown, {quiet, unknown})};
    snapshot.ports = {port(8, 4000, home + "/a"), port(9, 4001, home + "/b")};
    auto servers = DevServers::find(snapshot, home, roots({}));
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].memory, 7000u);
    EXPECT_FALSE(servers[0].isWorking());
    EXPECT_EQ(servers[1].memory, 0u);
    EXPECT_EQ(servers[1].cpuOfOneCore, 0);

    DevServer server;
    server.cpuOfOneCore = 2.0;
    EXPECT_TRUE(server.isWorking());
}

TEST(DevServersFind, AServerSendingDataWorksAtLittleCPU)
{
    Snapshot snapshot;
    // All three stay at 0.4 percent CPU, below the bound of 2, so only the data rates can make
    // them count as working.
    ProcessSample sending = process(8, "python3", "/usr/bin/python3", 0.4);
    sending.netOutBps = 3e6;
    ProcessSample trickle = process(9, "node", "/usr/bin/node", 0.4);
    // Each rate is judged by itself: 99,999 sent and 999,999 written both fall short, and together
    // they still do not count. The next process writes exactly 1,000,000 and does, so that bound
    // is inclusive.
    trickle.netOutBps = 99'999;
    trickle.diskWriteBps = 999'999;
    ProcessSample writing = process(10, "ruby", "/usr/bin/ruby", 0.4);
    writing.diskWriteBps = 1e6;
    snapshot.apps = {group("Terminal", AppGroup::Kind::unknown, {sending, trickle, writing})};
    snapshot.ports = {port(8, 8000, home + "/a"), port(9, 8001, home + "/b"), port(10, 8002, home + "/c")};
    // The folders a, b and c sort in the order of the processes, which is why the servers can be
    // checked by index.
    auto servers = DevServers::find(snapshot, home, roots({}));
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_TRUE(servers[0].isWorking());
    EXPECT_FALSE(servers[1].isWorking());
    EXPECT_TRUE(servers[2].isWorking());
}

TEST(DevServersGitRoot, WalksUpAtMostEightFoldersAndNeverPastHomeOrRoot)
{
    testing::TemporaryFolder folder;
    const std::string user = folder.path("home");
    std::filesystem::create_directories(user + "/site/a/b/c/d/e/f/g/h");
    std::filesystem::create_directories(user + "/site/.git");
    std::filesystem::create_directories(user + "/plain/web");
    // Gives a walk that wrongly went on into home something to find; without it the check on
    // "plain/web" would prove nothing.
    std::filesystem::create_directories(user + "/.git");
    folder.write("home/work/tree/.git", "gitdir: /elsewhere\n"); // a linked worktree's .git is a file
    std::filesystem::create_directories(user + "/work/tree/src");

    EXPECT_EQ(DevServers::gitRoot(user + "/site", user), user + "/site");
    // The starting folder counts as the first: g, f, e, d, c, b, a, then site as the eighth.
    // Starting from h makes site the ninth, which is no longer tried.
    EXPECT_EQ(DevServers::gitRoot(user + "/site/a/b/c/d/e/f/g", user), user + "/site"); // eighth folder
    EXPECT_EQ(DevServers::gitRoot(user + "/site/a/b/c/d/e/f/g/h", user), std::nullopt); // ninth
    EXPECT_EQ(DevServers::gitRoot(user + "/work/tree/src", user), user + "/work/tree");
    // The home folder's own .git is tried only when the walk starts there.
    EXPECT_EQ(DevServers::gitRoot(user + "/plain/web", user), std::nullopt);
    EXPECT_EQ(DevServers::gitRoot(user, user), user);
    // With another home the folder called home here is just one more folder on the way up.
    EXPECT_EQ(DevServers::gitRoot(user + "/plain/web", "/nowhere"), user);
    // A folder that does not exist and a relative path both give no root instead of an error.
    EXPECT_EQ(DevServers::gitRoot("/quorvel-no-such-folder/web", "/nowhere"), std::nullopt);
    EXPECT_EQ(DevServers::gitRoot("relative", user), std::nullopt);
}

TEST(DevServersStopTargets, TakesTheServerThenItsDescendantsDepthFirstUpToSixtyFour)
{
    // Each row is pid, parent, start time. From 10 the walk pushes 11 and 13, takes 13, then 11,
    // which pushes 12. The result is 10, 13, 11, 12, and 20 stays out because it is a separate
    // tree.
    std::vector<DevServers::ProcessLink> table{
        {10, 1, 0}, {11, 10, 0}, {12, 11, 0}, {13, 10, 0}, {20, 1, 0}, {1, 0, 0},
    };
    // The last child pushed is taken first.
    EXPECT_EQ(DevServers::stopTargets(10, table), (std::vector<std::int32_t>{10, 13, 11, 12}));
    // Pid 1 gives no targets at all, although the table has children for it.
    EXPECT_EQ(DevServers::stopTargets(1, table), (std::vector<std::int32_t>{}));
    // A pid that the table does not know is still returned, alone. It is stop() that turns such a
    // server down.
    EXPECT_EQ(DevServers::stopTargets(99, table), (std::vector<std::int32_t>{99}));

    std::vector<DevServers::ProcessLink> wide{{100, 1, 0}};
    // This makes 199 children, 101 to 299. After pid 100 there is room for 63 of them, taken from
    // the last one down: 299 to 237.
    for (std::int32_t pid = 101; pid < 300; ++pid)
        wide.push_back({pid, 100, 0});
    auto targets = DevServers::stopTargets(100, wide);
    ASSERT_EQ(targets.size(), 64u);
    EXPECT_EQ(targets.front(), 100);
    EXPECT_EQ(targets.back(), 237);

    // A table that loops (never from /proc, but the walk must end) lists each pid once.
    std::vector<DevServers::ProcessLink> loop{{5, 6, 0}, {6, 5, 0}};
    // Pid 5 leads to 6, and 6 leads back to 5, which is already listed and so is not taken again.
    EXPECT_EQ(DevServers::stopTargets(5, loop), (std::vector<std::int32_t>{5, 6}));

    Snapshot snapshot;
    snapshot.apps = {group("Terminal", AppGroup::Kind::unknown,
                           {process(10, "node", std::nullopt), process(11, "esbuild", std::nullopt, 0, 10)})};
    // This overload takes the parent links from the processes of the snapshot's groups instead of
    // from a table.
    EXPECT_EQ(DevServers::stopTargets(10, snapshot), (std::vector<std::int32_t>{10, 11}));
}

// Records what would be signalled and sends nothing. A pid in the answers returns that error
// number, and one that is absent returns 0 for success.
struct Sent {
    std::vector<ProcessKey> keys;
    std::map<std::int32_t, int> answers;

    // The callback holds a pointer to this object, which must therefore outlive the call to
    // stop(). The default own pid appears in none of the tables below, so no process is skipped as
    // the app itself unless a test asks for it.
    DevServers::StopActions actions(std::int32_t ownPid = 4000)
    {
        return {ownPid, [this](const ProcessKey& key, int signal) {
                    EXPECT_EQ(signal, SIGTERM);
                    keys.push_back(key);
                    auto answer = answers.find(key.pid);
                    return answer == answers.end() ? 0 : answer->second;
                }};
    }
};

TEST(DevServersStop, SignalsTheDeepestFirstByPidAndStartAndTheServerLast)
{
    DevServer server;
    server.pid = 10;
    server.start = 500;
    // The targets are collected as 10, 11, 12 and signalled in reverse, so the server is still
    // there while its descendants are told to end. Each key pairs the pid with the start time from
    // its own row.
    std::vector<DevServers::ProcessLink> table{{10, 1, 500}, {11, 10, 510}, {12, 11, 520}};

    Sent sent;
    EXPECT_TRUE(DevServers::stop(server, table, sent.actions()));
    EXPECT_EQ(sent.keys, (std::vector<ProcessKey>{{12, 520}, {11, 510}, {10, 500}}));

    // A child that may not be signalled is passed over; the server's own refusal is the answer.
    Sent childRefuses;
    childRefuses.answers = {{11, EPERM}};
    EXPECT_TRUE(DevServers::stop(server, table, childRefuses.actions()));
    Sent serverRefuses;
    serverRefuses.answers = {{10, EPERM}};
    EXPECT_FALSE(DevServers::stop(server, table, serverRefuses.actions()));
    // The server comes last, so a refusal by it is met only after its descendants were signalled:
    // false does not mean that nothing was sent.
    EXPECT_EQ(serverRefuses.keys.size(), 3u);
}

TEST(DevServersStop, SendsNothingWhenThePidNowNamesAnotherProcessOrIsThisApp)
{
    DevServer server;
    server.pid = 10;
    server.start = 500;

    Sent reused;
    // The row for pid 10 has start 777, not 500. The check comes before any signal, so the child
    // of the stranger is left alone too.
    EXPECT_FALSE(DevServers::stop(server, {{10, 1, 777}, {11, 10, 780}}, reused.actions()));
    EXPECT_TRUE(reused.keys.empty());

    Sent gone;
    // The server has no row at all, and its former child now hangs under pid 1; that child is not
    // sought out.
    EXPECT_FALSE(DevServers::stop(server, {{11, 1, 510}}, gone.actions()));
    EXPECT_TRUE(gone.keys.empty());

    // The app's own process is skipped, its children are not.
    Sent own;
    // Passing 10 as the own pid makes the server the app itself. The answer is false because the
    // server was not signalled, even though its child was.
    EXPECT_FALSE(DevServers::stop(server, {{10, 1, 500}, {11, 10, 510}}, own.actions(10)));
    EXPECT_EQ(own.keys, (std::vector<ProcessKey>{{11, 510}}));
}

} // namespace
} // namespace quorvel
