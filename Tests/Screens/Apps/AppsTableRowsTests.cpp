// The apps table's rows: expansion with its rest row, the search, the sort and its tie-breaks, and the arrow
// keys over the rows.

#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "Screens/Apps/TableFixtures.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using AppsTable::ArrowKey;
using AppsTable::Row;
using testing::group;

// App groups are flattened by AppsTable::rows into group, child and rest rows, and
// AppsTable::moveSelection then walks that list. The tests compare rows by identity: "g:" or "r:"
// with the group id, "p:" with the pid and a second number. Expansion, selection and search reach
// rows() through Options, while sorting is tested apart on plain group pointers. Rows refer to the
// groups they were built from, so each test keeps those in a local that outlives the rows.
std::vector<std::string> identities(const std::vector<Row>& rows)
{
    std::vector<std::string> out;
    for (const Row& row : rows)
        out.push_back(row.identity());
    return out;
}

std::vector<std::string> names(const std::vector<const AppGroup*>& groups)
{
    std::vector<std::string> out;
    for (const AppGroup* row : groups)
        out.push_back(row->name);
    return out;
}

AppsTable::Options expandedOptions(std::set<std::string> expanded, std::optional<Selection> selection = {})
{
    AppsTable::Options options;
    options.expanded = std::move(expanded);
    options.selection = std::move(selection);
    return options;
}

TEST(AppsTableRows, AnExpandedGroupListsFiveInFullAndSumsTheRestFromSix)
{
    // Five is the largest group listed without a rest row; with six, four stay listed and two are
    // folded.
    const std::vector<AppGroup> five{group("a", "A", 5)};
    EXPECT_EQ(identities(AppsTable::rows(five, expandedOptions({"a"}))),
              (std::vector<std::string>{"g:a", "p:100:100000000", "p:101:101000000", "p:102:102000000",
                                        "p:103:103000000", "p:104:104000000"}));

    std::vector<AppGroup> six{group("a", "A", 6)};
    // Indexes 4 and 5 are the two that get folded, so only they are edited. One lacks a CPU share
    // and has just a resident size, the other has a share but no footprint: CPU sums to 0 + 2.5
    // and memory to 3 MB + 0.
    six[0].processes[4].cpuShare.reset();
    six[0].processes[4].footprint.reset();
    six[0].processes[4].rssApprox = 3u << 20;
    six[0].processes[5].cpuShare = 2.5;
    six[0].processes[5].footprint.reset();
    const std::vector<Row> rows = AppsTable::rows(six, expandedOptions({"a"}));
    ASSERT_EQ(rows.size(), 6u) << "the group, four processes and the rest";
    const Row& rest = rows.back();
    EXPECT_EQ(rest.kind, Row::Kind::rest);
    EXPECT_EQ(rest.identity(), "r:a");
    EXPECT_EQ(rest.count, 2);
    EXPECT_DOUBLE_EQ(rest.cpu, 2.5) << "an absent share counts 0";
    EXPECT_EQ(rest.memory, 3u << 20) << "footprint, else resident size, else 0";
    EXPECT_FALSE(rest.watts.has_value()) << "no process has a reading";

    // The rest row holds sums taken when it was built, so the rows must be built again to see this
    // reading. One reading is enough for a total, and the process without one adds nothing.
    six[0].processes[5].watts = 1.5;
    EXPECT_EQ(AppsTable::rows(six, expandedOptions({"a"})).back().watts, 1.5);
}

TEST(AppsTableRows, ASingleProcessGroupNeverExpandsAndASelectedSixthIsPulledOutOfTheRest)
{
    const std::vector<AppGroup> single{group("s", "S", 1)};
    // Being in the expanded set is not enough: with one process, only the group row comes back.
    EXPECT_EQ(AppsTable::rows(single, expandedOptions({"s"})).size(), 1u);

    const std::vector<AppGroup> six{group("a", "A", 6)};
    const ProcessKey sixth = six[0].processes[5].id();
    // Without the selection, the last two processes would be folded and the selected one would
    // have no row. Now there are seven rows: the group, four processes, the selected one, and a
    // rest that stands for index 4 alone.
    const std::vector<Row> rows = AppsTable::rows(six, expandedOptions({"a"}, Selection::process(sixth)));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5].kind, Row::Kind::child);
    EXPECT_EQ(rows[5].process->id(), sixth) << "listed as the fifth process";
    EXPECT_EQ(rows[6].count, 1) << "the rest counts one fewer";
}

TEST(AppsTableRows, TheSearchIsTrimmedCaseInsensitiveAndKeepsAGroupForOneOfItsProcesses)
{
    std::vector<AppGroup> apps{group("f", "Firefox", 3), group("t", "Terminal", 2), group("x", "Xorg", 1)};
    apps[1].processes[1].name = "bash";
    const auto kept = [&](const std::string& search) {
        // Terminal is open in every search, so an empty filter gives five rows: three groups and
        // its two processes.
        AppsTable::Options options = expandedOptions({"t"});
        options.search = search;
        return identities(AppsTable::rows(apps, options));
    };
    EXPECT_EQ(kept("  \t ").size(), 5u) << "only spaces filters nothing";
    EXPECT_EQ(kept("  FIREfox\t"), (std::vector<std::string>{"g:f"}));
    EXPECT_EQ(kept("BASH"), (std::vector<std::string>{"g:t", "p:100:100000000", "p:101:101000000"}))
        << "a match on a helper keeps the group with all its processes";
    EXPECT_TRUE(kept("nothing like it").empty());
}

TEST(AppsTableRows, NonASCIINamesMatchInAnyCase)
{
    const std::vector<AppGroup> apps{group("e", "\u00C9cole Num\u00E9rique", 1), group("o", "Other", 1)};
    AppsTable::Options options;
    // In UTF-8 the capital and small letters differ in their second byte, so lowering only ASCII
    // letters would find nothing here.
    options.search = "\u00E9cole";
    EXPECT_EQ(identities(AppsTable::rows(apps, options)), (std::vector<std::string>{"g:e"}));
}

TEST(AppsTableSort, EachColumnSortsStablyWithTheCPUTieBreakOnTheName)
{
    std::vector<AppGroup> apps{group("1", "beta", 1, 5), group("2", "Alpha", 1, 5), group("3", "gamma", 1, 9),
                               group("4", "delta", 1, 1)};
    // Beta and gamma share the lowest memory and also have no watts, so both columns test a tie
    // between the same two groups.
    apps[0].memory = 10;
    apps[1].memory = 30;
    apps[2].memory = 10;
    apps[3].memory = 20;
    apps[1].watts = 2;
    apps[3].watts = 0.5;
    apps[0].safe.label = "Yes";
    apps[1].safe.label = "Save first";
    apps[2].safe.label = "Don't quit";
    apps[3].safe.label = "Yes";
    apps[0].doing = "Idle";
    apps[1].doing = "busy";
    apps[2].doing = "Idle";
    apps[3].doing = "Working";
    // The pointers refer to elements of apps, which must not grow from here on.
    std::vector<const AppGroup*> pointers;
    for (const AppGroup& row : apps)
        pointers.push_back(&row);

    struct Case {
        SortColumn column;
        bool ascending;
        std::vector<std::string> expected;
    };
    // CPU ties go by name whichever way the sort runs: Alpha precedes beta at 5 both times. Other
    // ties keep the input order in both directions, so an ascending result is not simply the
    // descending one reversed: beta stays before gamma at memory 10. The doing column ignores
    // case, since by bytes "Idle" would come before "busy". The pid, threads and user columns have
    // no meaning for a group and fall back to CPU, keeping the requested direction.
    const Case cases[] = {
        {SortColumn::name, true, {"Alpha", "beta", "delta", "gamma"}},
        {SortColumn::name, false, {"gamma", "delta", "beta", "Alpha"}},
        {SortColumn::cpu, false, {"gamma", "Alpha", "beta", "delta"}},
        {SortColumn::cpu, true, {"delta", "Alpha", "beta", "gamma"}},
        {SortColumn::memory, false, {"Alpha", "delta", "beta", "gamma"}},
        {SortColumn::memory, true, {"beta", "gamma", "delta", "Alpha"}},
        {SortColumn::energy, false, {"Alpha", "delta", "beta", "gamma"}},
        {SortColumn::energy, true, {"beta", "gamma", "delta", "Alpha"}},
        {SortColumn::safe, true, {"gamma", "Alpha", "beta", "delta"}},
        {SortColumn::doing, true, {"Alpha", "beta", "gamma", "delta"}},
        {SortColumn::pid, true, {"delta", "Alpha", "beta", "gamma"}},
        {SortColumn::threads, false, {"gamma", "Alpha", "beta", "delta"}},
        {SortColumn::user, false, {"gamma", "Alpha", "beta", "delta"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(AppsTable::sorted(pointers, c.column, c.ascending)), c.expected)
            << rawValue(c.column) << (c.ascending ? " ascending" : " descending");
}

TEST(AppsTableSelection, ArrowKeysStepOverGroupsAndProcessesButNeverTheRest)
{
    // B's pids start at 200 to stay clear of A's, which start at 100. The rows are A at 0, its
    // processes at 1 to 4, the rest at 5 and B at 6.
    const std::vector<AppGroup> apps{group("a", "A", 6, 9), group("b", "B", 2, 1, 200)};
    const std::vector<Row> rows = AppsTable::rows(apps, expandedOptions({"a"}));
    ASSERT_EQ(rows[5].kind, Row::Kind::rest);
    // The rows are built once with A open, and a move returns a new state without rebuilding them.
    // The expanded argument therefore changes only the state passed in.
    const auto move = [&](ArrowKey key, std::optional<Selection> selection, std::set<std::string> expanded = {"a"}) {
        return AppsTable::moveSelection(key, rows, {std::move(selection), std::move(expanded)});
    };
    const Selection first = Selection::group("a");
    const Selection fourth = Selection::process(apps[0].processes[3].id());

    EXPECT_EQ(move(ArrowKey::down, std::nullopt).selection, first);
    // With nothing selected, Up starts at the top as Down does and doesn't wrap to the last row.
    EXPECT_EQ(move(ArrowKey::up, std::nullopt).selection, first);
    EXPECT_EQ(move(ArrowKey::up, first).selection, first) << "stays at the top";
    // The fourth process is row 4, so one press passes the rest row at 5 and lands on B at 6.
    EXPECT_EQ(move(ArrowKey::down, fourth).selection, Selection::group("b")) << "skips the rest row";
    EXPECT_EQ(move(ArrowKey::down, Selection::group("b")).selection, Selection::group("b")) << "stays at the end";

    EXPECT_EQ(move(ArrowKey::right, Selection::group("b"), {}).expanded, (std::set<std::string>{"b"}));
    EXPECT_EQ(move(ArrowKey::right, fourth), (AppsTable::SelectionState{fourth, {"a"}})) << "nothing on a process";
    // Left takes two presses to close a group from inside: the first only moves the selection, the
    // second empties the expanded set.
    const AppsTable::SelectionState left = move(ArrowKey::left, fourth);
    EXPECT_EQ(left, (AppsTable::SelectionState{first, {"a"}})) << "to its group, which stays open";
    EXPECT_EQ(move(ArrowKey::left, first).expanded, std::set<std::string>{}) << "a second Left collapses it";

    // With no rows there is nothing to step to, so the state comes back as it was.
    EXPECT_EQ(AppsTable::moveSelection(ArrowKey::down, {}, {}), AppsTable::SelectionState{});
}

TEST(AppsTableRows, OnlyAGroupOfTwoOrMoreProcessesHasAChevronName)
{
    AppGroup one = testing::group("app:one", "Notes", 1, 5, 100);
    AppGroup two = testing::group("app:two", "Mail", 2, 5, 200);
    // Only the group pointer is set, so this relies on a new row being of the group kind.
    AppsTable::Row row;
    row.group = &one;
    EXPECT_EQ(AppsTable::chevronLabel(row, {}), "");
    row.group = &two;
    EXPECT_EQ(AppsTable::chevronLabel(row, {}), "Expand Mail");
    EXPECT_EQ(AppsTable::chevronLabel(row, {"app:two"}), "Collapse Mail");
    // The row still points at a group with two processes, so it is the kind alone that removes the
    // label.
    row.kind = AppsTable::Row::Kind::rest;
    EXPECT_EQ(AppsTable::chevronLabel(row, {"app:two"}), "");
}

} // namespace
} // namespace quorvel
