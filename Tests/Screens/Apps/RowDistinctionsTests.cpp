// Rows of one name told apart: what an interpreter runs, another user's name, the working folder; which rows
// get a distinction in the apps table and how the cells show it.

#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "QuorvelApp/Screens/Apps/RowDistinctions.hpp"
#include "Screens/Apps/TableFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quorvel {
namespace {

using AppsTable::Row;
using testing::process;

std::string identityOf(const ProcessSample& child)
{
    Row row;
    row.kind = Row::Kind::child;
    row.process = &child;
    return row.identity();
}

TEST(RowDistinctions, AnInterpreterIsToldApartByItsScriptOrModule)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> subject;
    };
    const std::vector<Case> cases = {
        {{"python3", "-m", "http.server", "8000"}, "http.server"},
        {{"python3", "-c", "while True: pass"}, "-c"},
        {{"python3", "-u", "-W", "ignore", "/home/ada/tools/crunch.py", "--fast"}, "crunch.py"},
        {{"python3"}, std::nullopt},
        {{"python3", "-i"}, std::nullopt},
        {{"node", "--require", "ts-node/register", "server.js"}, "server.js"},
        {{"bash", "./build.sh"}, "build.sh"},
        {{}, std::nullopt},
    };
    const ProcessSample python = process(10, "python3.11");
    for (const Case& c : cases) {
        ProcessSample runner = python;
        if (!c.arguments.empty())
            runner.name = c.arguments[0] == "python3" ? "python3.11" : c.arguments[0];
        EXPECT_EQ(AppsTable::interpreterSubject(runner, c.arguments), c.subject)
            << (c.arguments.empty() ? "" : c.arguments.back());
    }
    // A program that is no interpreter has no script, whatever its arguments say; nor has one that only starts
    // the next program, whose arguments may hold secrets; nor is a NAME=value setting ever shown.
    EXPECT_EQ(AppsTable::interpreterSubject(process(11, "gzip"), {"gzip", "notes.txt"}), std::nullopt);
    EXPECT_EQ(AppsTable::interpreterSubject(process(12, "env"), {"env", "API_KEY=sk-secret", "python3", "app.py"}),
              std::nullopt);
    EXPECT_EQ(AppsTable::interpreterSubject(process(13, "sudo"), {"sudo", "-u", "ada", "make"}), std::nullopt);
    EXPECT_EQ(AppsTable::interpreterSubject(process(14, "bash"), {"bash", "TOKEN=abc", "run.sh"}), "run.sh");
}

TEST(RowDistinctions, ElseTheUserForAnotherUsersProcessElseTheWorkingFolder)
{
    ProcessSample mine = process(20, "sleep");
    ProcessSample roots = mine;
    roots.uid = 0;
    const ProcessFacts inProject{{"sleep", "60"}, "/home/ada/projects/site"};
    EXPECT_EQ(AppsTable::distinction(mine, inProject, 1000, "ada", "/home/ada"), "~/projects/site");
    EXPECT_EQ(AppsTable::distinction(mine, {{"sleep"}, "/srv/data"}, 1000, "ada", "/home/ada"), "/srv/data");
    EXPECT_EQ(AppsTable::distinction(mine, {{"sleep"}, "/home/adam"}, 1000, "ada", "/home/ada"), "/home/adam");
    EXPECT_EQ(AppsTable::distinction(roots, inProject, 1000, "root", "/home/ada"), "root");
    EXPECT_EQ(AppsTable::distinction(mine, {}, 1000, "ada", "/home/ada"), "");
    // The script wins over the user: two users' servers differ first by what they serve.
    ProcessSample server = process(21, "python3.11");
    server.uid = 0;
    EXPECT_EQ(AppsTable::distinction(server, {{"python3", "-m", "http.server"}, "/"}, 1000, "root", "/home/ada"),
              "http.server");
}

TEST(RowDistinctions, OnlyRowsThatShareANameAreToldApartEachReadOnce)
{
    // Three Python children (a busy loop, a big allocation, a web server) and a helper of another name; two
    // "Python" rows and one "Editor".
    AppGroup python;
    python.id = "exe:python";
    python.name = "Python";
    python.kind = AppGroup::Kind::unknown;
    python.processes = {process(30, "python3.11"), process(31, "python3.11"), process(32, "python3.11"),
                        process(33, "pip")};
    AppGroup otherPython = python;
    otherPython.id = "exe:python-root";
    otherPython.processes = {process(40, "python3.11")};
    otherPython.processes[0].uid = 0;
    AppGroup editor = testing::group("app:editor", "Editor", 1, 0, 50);

    const std::map<std::int32_t, ProcessFacts> facts = {
        {30, {{"python3", "-c", "while True: pass"}, "/home/ada"}},
        {31, {{"python3", "/home/ada/alloc.py"}, "/home/ada"}},
        {32, {{"python3", "-m", "http.server"}, "/home/ada/site"}},
        {40, {{"python3"}, "/root"}},
    };
    std::map<std::int32_t, int> reads;
    AppsTable::Distinguisher distinguisher(
        [&](const ProcessSample& p) {
            ++reads[p.pid];
            auto found = facts.find(p.pid);
            return found != facts.end() ? found->second : ProcessFacts{};
        },
        1000, [](std::uint32_t uid) { return uid == 0 ? std::string("root") : std::string("ada"); }, "/home/ada");

    AppsTable::Options options;
    options.expanded = {python.id};
    auto distinguish = [&](const ProcessSample& p) { return distinguisher(p); };
    const std::vector<AppGroup> apps{python, otherPython, editor};
    std::vector<Row> rows = AppsTable::rows(apps, options);
    const std::vector<std::string> told = AppsTable::distinctions(rows, distinguish);
    ASSERT_EQ(told.size(), rows.size());
    std::map<std::string, std::string> shown;
    for (std::size_t i = 0; i < rows.size(); ++i)
        shown[rows[i].identity()] = told[i];
    EXPECT_EQ(shown["g:exe:python"], "-c"); // the row's first process speaks for it
    EXPECT_EQ(shown["g:exe:python-root"], "root");
    EXPECT_EQ(shown["g:app:editor"], "");
    EXPECT_EQ(shown[identityOf(apps[0].processes[0])], "-c");
    EXPECT_EQ(shown[identityOf(apps[0].processes[1])], "alloc.py");
    EXPECT_EQ(shown[identityOf(apps[0].processes[2])], "http.server");
    EXPECT_EQ(shown[identityOf(apps[0].processes[3])], "");

    // Every later pass reuses what was read.
    AppsTable::distinctions(AppsTable::rows(apps, options), distinguish);
    EXPECT_EQ(reads, (std::map<std::int32_t, int>{{30, 1}, {31, 1}, {32, 1}, {40, 1}}));

    // The cells: a group shows its distinction before its count, a child beside its name.
    auto cellsOf = [&](const std::string& identity) {
        auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.identity() == identity; });
        const std::size_t i = static_cast<std::size_t>(at - rows.begin());
        return AppsTable::cells(rows[i], nullptr, false, told[i]);
    };
    EXPECT_EQ(cellsOf("g:exe:python").secondary, "-c \u00B7 4");
    const AppsTable::Cells server = cellsOf(identityOf(apps[0].processes[2]));
    EXPECT_EQ(server.name, "python3.11");
    EXPECT_EQ(server.secondary, "http.server");
}

} // namespace
} // namespace quorvel
