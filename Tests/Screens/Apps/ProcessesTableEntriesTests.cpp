// The processes table's entries: the search by name or exact pid, every sort key with its ties, the cell
// texts, and user names.

#include "QuorvelApp/Screens/Apps/ProcessesTableEntries.hpp"
#include "QuorvelApp/Screens/Apps/UserNames.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "Screens/Apps/TableFixtures.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::process;

// Processes from several groups are merged into one list by ProcessesTable::entries, which filters
// and sorts them, and the tests compare the resulting pid order. Entries point at their processes,
// so each test keeps the groups in a local while it reads them. Cell texts are checked on a single
// sample, and UserNames is tested with a lookup function that records which ids it was asked for.
std::vector<std::int32_t> pids(const std::vector<ProcessesTable::Entry>& entries)
{
    std::vector<std::int32_t> out;
    for (const ProcessesTable::Entry& entry : entries)
        out.push_back(entry.process->pid);
    return out;
}

std::vector<AppGroup> machine()
{
    AppGroup first = testing::group("a", "A", 0);
    // The pids are deliberately out of order, so a sort that does nothing can't pass. The build
    // order is 512, 7, 51, 300, 2, 5120; three processes tie at 10 % CPU and 51 has no reading.
    first.processes = {process(512, "Safari", 10), process(7, "worker 512", 10), process(51, "mds", std::nullopt)};
    AppGroup second = testing::group("b", "B", 0);
    second.processes = {process(300, "SAFARI helper", 40), process(2, "zsh", 0.5), process(5120, "kernel_task", 10)};
    first.processes[0].uid = 501;
    first.processes[1].uid = 0;
    second.processes[0].footprint = 1u << 20;
    second.processes[1].footprint.reset();
    // With its footprint gone, pid 2 is ranked by its resident size of 9 MB, which puts it first
    // by memory.
    second.processes[1].rssApprox = 9u << 20;
    second.processes[2].threads = 200;
    first.processes[2].threads = 3;
    return {first, second};
}

TEST(ProcessesTableEntries, TheSearchMatchesNamesInAnyCaseOrTheWholePid)
{
    const std::vector<AppGroup> apps = machine();
    const auto found = [&](std::string_view search) {
        // Sorting by pid makes each expected list independent of the build order. Pid 5120 stays
        // out of the search for 512, because a pid must match whole and not by its start.
        return pids(ProcessesTable::entries(apps, search, SortColumn::pid, true));
    };
    EXPECT_EQ(found("512"), (std::vector<std::int32_t>{7, 512})) << "the pid and a name containing it";
    EXPECT_EQ(found("51"), (std::vector<std::int32_t>{7, 51})) << "pid 51 and a name holding 51, not pid 512";
    EXPECT_EQ(found("5"), (std::vector<std::int32_t>{7})) << "no pid is 5";
    EXPECT_EQ(found("  safari\t"), (std::vector<std::int32_t>{300, 512}));
    EXPECT_EQ(found("   ").size(), 6u);
    EXPECT_EQ(found("0512"), (std::vector<std::int32_t>{})) << "leading zeros name no pid";
}

TEST(ProcessesTableEntries, EverySortKeyWithItsTies)
{
    const std::vector<AppGroup> apps = machine();
    struct Case {
        SortColumn column;
        bool ascending;
        std::vector<std::int32_t> expected;
    };
    // The safe column has no key here and gives the CPU order. Names compare without case, so
    // "Safari" comes before the longer "SAFARI helper" and both before "worker 512". By threads,
    // 200 and 3 lead and the remaining four keep the build order.
    const Case cases[] = {
        // Equal CPU: the lower pid first in both directions; no reading sorts as -1.
        {SortColumn::cpu, false, {300, 7, 512, 5120, 2, 51}},
        {SortColumn::cpu, true, {51, 2, 7, 512, 5120, 300}},
        {SortColumn::safe, false, {300, 7, 512, 5120, 2, 51}},
        {SortColumn::name, true, {5120, 51, 512, 300, 7, 2}},
        {SortColumn::pid, false, {5120, 512, 300, 51, 7, 2}},
        // Equal memory keeps the build order (groups in order, then their processes).
        {SortColumn::memory, false, {2, 512, 7, 51, 300, 5120}},
        {SortColumn::threads, false, {5120, 51, 512, 7, 300, 2}},
        // By user id, not by the name shown: root first.
        {SortColumn::user, true, {7, 512, 51, 300, 2, 5120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pids(ProcessesTable::entries(apps, "", c.column, c.ascending)), c.expected)
            << rawValue(c.column) << (c.ascending ? " ascending" : " descending");
}

TEST(ProcessesTableEntries, CellTexts)
{
    ProcessSample sample = process(42, "node", 123.45);
    sample.threads = 12;
    ProcessesTable::Cells cells = ProcessesTable::cells(sample);
    EXPECT_EQ(cells.pid, "42");
    // This table keeps one decimal and no percent sign even above 100, unlike the apps table,
    // where 12.34 reads 12%.
    EXPECT_EQ(cells.cpu, "123.5");
    EXPECT_EQ(cells.memory, "1 MB");
    EXPECT_EQ(cells.threads, "12");
    sample.cpuOfOneCore.reset();
    sample.threads.reset();
    // The footprint is cleared so that the resident size is used, which brings the approximate
    // mark: 2 shifted by 20 is 2 MB.
    sample.footprint.reset();
    sample.rssApprox = 2u << 20;
    cells = ProcessesTable::cells(sample);
    EXPECT_EQ(cells.cpu, "\u2013");
    EXPECT_EQ(cells.threads, "\u2013");
    EXPECT_EQ(cells.memory, "\u22482 MB");
}

TEST(UserNames, OwnUserIsYouAndEveryOtherNameIsLookedUpOnce)
{
    std::vector<std::uint32_t> asked;
    // The lookup writes to asked by reference, so asked is declared first and outlives names.
    UserNames names(1000, [&](std::uint32_t uid) {
        asked.push_back(uid);
        return uid == 0 ? std::string("root") : std::to_string(uid);
    });
    EXPECT_EQ(names.name(1000), "you");
    EXPECT_EQ(names.name(0), "root");
    EXPECT_EQ(names.name(0), "root");
    EXPECT_EQ(names.name(501), "501");
    EXPECT_EQ(names.name(501), "501");
    // Five calls lead to two lookups: the own id 1000 never reaches the function, and each repeat
    // is answered from what was kept.
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0, 501}));
    // The system's user database: root exists everywhere, a uid without an account reads as its number.
    EXPECT_EQ(ProcessDetails::userNameOf(0), "root");
    // This id is above the signed 32-bit range, so it must be printed as unsigned; as a signed
    // number it would read -294967305.
    EXPECT_EQ(ProcessDetails::userNameOf(3'999'999'991u), "3999999991");
}

} // namespace
} // namespace quorvel
