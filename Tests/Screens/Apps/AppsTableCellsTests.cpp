// What the apps table's cells say: the header arrow, numbers with their dash and approximate mark, the
// activity word's thresholds, the safe word of a process and the rest row's wording.

#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"
#include "QuorvelApp/Screens/Apps/TableColumns.hpp"
#include "Screens/Apps/TableFixtures.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using AppsTable::Row;
using AppsTable::SafeWord;

// Fixture groups and processes are turned into rows and then into cell texts, and the exact
// strings are compared, so wording, rounding and glyphs are all pinned. Row::of wraps a group,
// with a process added for a child row, and AppsTable::cells formats it with an optional guide
// entry. The activity and safe words are also called directly, with case tables that probe their
// thresholds and precedence. Header arrows and column geometry go through TableColumns and need no
// rows.
GuideEntry entry(SafeToQuit safe)
{
    GuideEntry guide;
    guide.displayName = "Web Content";
    guide.safeToQuit = safe;
    return guide;
}

TEST(AppsTableHeader, OnlyTheSortColumnHasAnArrowPointingTheSortsWay)
{
    // The last argument is the ascending flag: a descending sort points down and an ascending one
    // points up.
    EXPECT_EQ(TableColumns::arrow(SortColumn::cpu, SortColumn::cpu, false), "chevron.down");
    EXPECT_EQ(TableColumns::arrow(SortColumn::name, SortColumn::name, true), "chevron.up");
    EXPECT_EQ(TableColumns::arrow(SortColumn::memory, SortColumn::cpu, false), "");
    // A column of the other table sorts the apps by CPU, and no header cell here shows it.
    for (const TableColumn& column : TableColumns::apps(800, false, true))
        EXPECT_EQ(TableColumns::arrow(column.sort, SortColumn::threads, false), "") << column.title;
}

TEST(AppsTableHeader, ColumnsShareTheFreeWidthAndNarrowWhenCompact)
{
    const std::vector<TableColumn> normal = TableColumns::apps(838, false, true);
    ASSERT_EQ(normal.size(), 6u);
    // The first column takes 200 of the 838 points, the second starts exactly where it ends, and
    // the last ends at the full width, so rounding may not leave a gap or an overhang.
    EXPECT_DOUBLE_EQ(normal[0].width, 200);
    EXPECT_DOUBLE_EQ(normal[1].x, 200);
    EXPECT_DOUBLE_EQ(normal[5].right(), 838);
    const std::vector<TableColumn> compact = TableColumns::apps(500, true, false);
    ASSERT_EQ(compact.size(), 3u) << "no doing, energy or safe column";
    EXPECT_DOUBLE_EQ(compact[1].width, 66);
    EXPECT_DOUBLE_EQ(compact[2].width, 80);
    // The limit of 520 is inclusive and counts only in the compact layout: 519 clears the second
    // flag, 520 sets it, and a normal layout keeps it set even at 300.
    EXPECT_EQ(TableColumns::appsLayout(true, 519), (TableColumns::AppsLayout{true, false}));
    EXPECT_EQ(TableColumns::appsLayout(true, 520), (TableColumns::AppsLayout{true, true}));
    EXPECT_EQ(TableColumns::appsLayout(false, 300), (TableColumns::AppsLayout{false, true}));
}

TEST(AppsTableCells, GroupRowsShowApproximateMemoryAndADashWithoutEnergy)
{
    AppGroup group = testing::group("a", "Firefox", 3, 12.34);
    // The unsigned literal matters: 2 shifted by 30 is 2147483648, one more than a signed 32-bit
    // int can hold.
    group.memory = 2u << 30;
    group.memoryIsApproximate = true;
    group.caption = std::nullopt;
    const AppsTable::Cells cells = AppsTable::cells(Row::of(Row::Kind::group, group), nullptr, false);
    // Larger shares drop their decimal and small ones keep one: 12.34 reads 12%, while 4.26 below
    // reads 4.3%.
    EXPECT_EQ(cells.cpu, "12%");
    EXPECT_EQ(cells.memory, "\u22482.0 GB");
    // A group without a power reading gets a dash, so an unknown value can't be mistaken for 0 W.
    EXPECT_EQ(cells.energy, "\u2013");
    EXPECT_EQ(cells.secondary, "3") << "the process count from two on";
    const AppGroup single = testing::group("s", "Solo", 1, 4.26);
    EXPECT_EQ(AppsTable::cells(Row::of(Row::Kind::group, single), nullptr, false).secondary, "");
    EXPECT_EQ(AppsTable::cells(Row::of(Row::Kind::group, single), nullptr, false).cpu, "4.3%");
}

TEST(AppsTableCells, ProcessRowsReadTheirNumbersOrADash)
{
    const AppGroup group = testing::group("a", "Firefox", 2);
    ProcessSample process = testing::process(7, "proc");
    // With the footprint gone, memory falls back to the resident size. That fallback alone brings
    // the approximate mark; no flag is set on the process.
    process.footprint.reset();
    process.rssApprox = 5u << 20;
    process.watts = 1.26;
    AppsTable::Cells cells = AppsTable::cells(Row::of(Row::Kind::child, group, &process), nullptr, false);
    EXPECT_EQ(cells.cpu, "\u2013");
    // A missing CPU reading is not treated as 0, which would read Idle; the process counts as just
    // started.
    EXPECT_EQ(cells.doing, "Just started");
    EXPECT_EQ(cells.memory, "\u22485 MB");
    EXPECT_EQ(cells.energy, "1.3 W");
    process.rssApprox.reset();
    EXPECT_EQ(AppsTable::memoryText(process), "\u2013");
    const GuideEntry guide = entry(SafeToQuit::yes);
    // Given a guide entry and a true last argument, the name cell shows the entry's display name
    // instead of the process name "proc".
    EXPECT_EQ(AppsTable::cells(Row::of(Row::Kind::child, group, &process), &guide, true).name, "Web Content");
}

TEST(AppsTableCells, TheActivityWordFollowsCPUOfOneCore)
{
    const AppGroup group = testing::group("a", "Firefox", 2);
    GuideEntry guide = entry(SafeToQuit::yes);
    guide.doing = "Drawing a page";
    struct Case {
        double cpu;
        bool withEntry;
        std::string expected;
    };
    // Both limits belong to the upper band: 3 is already lightly active and 25 is already working.
    // The guide's own phrase replaces only "Working", so at 24.9 the entry changes nothing. The
    // scale is one core, so 300 means three cores' worth.
    const Case cases[] = {{2.9, false, "Idle"},          {3, false, "Lightly active"}, {24.9, true, "Lightly active"},
                          {25, false, "Working"},        {25, true, "Drawing a page"}, {300, false, "Working"}};
    for (const Case& c : cases) {
        ProcessSample process = testing::process(7, "proc", c.cpu);
        EXPECT_EQ(AppsTable::doing(process, c.withEntry ? &guide : nullptr, group), c.expected) << c.cpu;
    }
}

TEST(AppsTableCells, TheActivityWordCountsDataMoved)
{
    const AppGroup group = testing::group("a", "Firefox", 2);
    struct Case {
        const char* what;
        double cpu;
        double disk;
        double network;
        std::string expected;
    };
    // Data can raise the word above what CPU alone gives: 12 % would be lightly active, but 500
    // MB/s of writes makes it working. Disk and network are weighed differently: 2 MB/s written is
    // only light activity, while 3 MB/s over the network is work. The quiet case stays just under
    // 1 MB/s of disk and 100 kB/s of network traffic.
    const Case cases[] = {
        {"quiet", 0.5, 999'999, 99'999, "Idle"},
        {"dd writing 500 MB/s at 12 %", 12, 500e6, 0, "Working"},
        {"curl downloading 3 MB/s at 1 %", 1, 0, 3e6, "Working"},
        {"a slow upload", 0, 0, 200e3, "Lightly active"},
        {"a log being written at 2 MB/s", 1, 2e6, 0, "Lightly active"},
    };
    for (const Case& c : cases) {
        ProcessSample process = testing::process(7, "proc", c.cpu);
        process.diskWriteBps = c.disk;
        process.netOutBps = c.network;
        EXPECT_EQ(AppsTable::doing(process, nullptr, group), c.expected) << c.what;
    }
}

TEST(AppsTableCells, ASafeWordForEachProcess)
{
    AppGroup app = testing::group("a", "Google Chrome", 2);
    app.safe = {SafeToQuit::saveFirst, "Save first"};
    // The copy is taken after the safe word is set, so both groups say "Save first" and differ
    // only in kind.
    AppGroup system = app;
    system.kind = AppGroup::Kind::macOS;
    // These references point into app's vector, which must not be resized while the cases use
    // them.
    const ProcessSample& main = app.processes[0];
    const ProcessSample& helper = app.processes[1];
    const GuideEntry yes = entry(SafeToQuit::yes), save = entry(SafeToQuit::saveFirst),
                     restarts = entry(SafeToQuit::restarts), no = entry(SafeToQuit::no);
    struct Case {
        const GuideEntry* entry;
        const ProcessSample* process;
        const AppGroup* group;
        SafeWord expected;
    };
    // The main process takes the group's word even against its own guide entry. A helper follows
    // its entry first. Without one it inherits the group's word, except under macOS, where it gets
    // no value and "Not sure". The restart wording also depends on the kind, and for an app it
    // shortens "Google Chrome" to "Chrome".
    const Case cases[] = {
        {&no, &main, &app, {SafeToQuit::saveFirst, "Save first"}}, // the main process speaks for the app
        {nullptr, &helper, &system, {std::nullopt, "Not sure"}},
        {nullptr, &helper, &app, {SafeToQuit::saveFirst, "Save first"}},
        {&yes, &helper, &app, {SafeToQuit::yes, "Yes"}},
        {&save, &helper, &system, {SafeToQuit::saveFirst, "Save first"}},
        {&restarts, &helper, &system, {SafeToQuit::restarts, "No, it restarts"}},
        {&restarts, &helper, &app, {SafeToQuit::restarts, "Chrome restarts it"}},
        {&no, &helper, &app, {SafeToQuit::no, "Don't quit"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppsTable::childSafe(c.entry, *c.process, *c.group), c.expected) << c.expected.word;
    EXPECT_EQ(AppsTable::tone(SafeToQuit::yes), Tone::ok);
    EXPECT_EQ(AppsTable::tone(SafeToQuit::saveFirst), Tone::warn);
    EXPECT_EQ(AppsTable::tone(SafeToQuit::restarts), Tone::mute);
    EXPECT_EQ(AppsTable::tone(SafeToQuit::no), Tone::bad);
}

TEST(AppsTableCells, TheRestRowCountsItsHelpers)
{
    const AppGroup group = testing::group("a", "Firefox", 7);
    Row rest = Row::of(Row::Kind::rest, group);
    // The rest row carries its own count and sums, so they are set by hand here and the group's
    // seven processes play no part in the texts.
    rest.count = 1;
    rest.cpu = 12.5;
    rest.memory = 3u << 20;
    AppsTable::Cells cells = AppsTable::cells(rest, nullptr, false);
    EXPECT_EQ(cells.name, "1 more helper");
    EXPECT_EQ(cells.doing, "The rest of Firefox");
    // 12.5 is an exact tie and must round up. Formatting it with printf and no decimals would
    // usually give 12, because ties go to the even digit there.
    EXPECT_EQ(cells.cpu, "13%");
    EXPECT_EQ(cells.memory, "3 MB");
    EXPECT_FALSE(cells.safe.has_value());
    // The energy dash is a real cell text and stays in the sentence; only empty or absent parts
    // are skipped, so no doubled commas appear.
    EXPECT_EQ(AppsTable::spokenLabel(cells), "1 more helper, The rest of Firefox, 13%, 3 MB, \u2013")
        << "read as one sentence, the empty secondary text and safe word left out";
    rest.count = 3;
    EXPECT_EQ(AppsTable::cells(rest, nullptr, false).name, "3 more helpers");
}

} // namespace
} // namespace quorvel
