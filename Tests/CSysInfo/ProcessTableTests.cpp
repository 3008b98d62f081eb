#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessBuffer.hpp"
#include "CSysInfo/ProcessTable.hpp"
#include "FixtureRoot.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace quorvel::csysinfo;
using quorvel::testing::csysinfoFixture;
using quorvel::testing::FixtureCopy;
using quorvel::testing::FixtureRoot;

namespace {

constexpr uint64_t bootTime = 1700000000;
constexpr uint64_t nanosecondsPerTick = 10000000; // USER_HZ 100

const csi_proc* find(const std::vector<csi_proc>& records, int count, int32_t pid)
{
    for (int i = 0; i < count; ++i)
        if (records[i].pid == pid)
            return &records[i];
    return nullptr;
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::trunc) << text; // in place, so kept descriptors see the new text
}

std::string statOf(int pid, uint64_t utime, uint64_t start)
{
    return std::to_string(pid) + " (worker) S 1 1 1 0 -1 0 0 0 0 0 " + std::to_string(utime) +
           " 0 0 0 20 0 2 0 " + std::to_string(start) + " 0 0\n";
}

std::string statusOf(uint32_t uid, uint64_t rssAnonKb)
{
    return "Name:\tworker\nUid:\t" + std::to_string(uid) + "\t" + std::to_string(uid) + "\t0\t0\nRssAnon:\t" +
           std::to_string(rssAnonKb) + " kB\n";
}

// What the kernel does when a process ends: its folder goes, and a descriptor kept on one of its files no
// longer reads (a fixture's deleted file still would).
void endProcess(const std::filesystem::path& proc, int pid)
{
    auto folder = proc / std::to_string(pid);
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.is_regular_file())
            writeFile(file.path(), "");
    std::filesystem::remove_all(folder);
}

// A single-threaded process of uid 1000 that did not run since it was last read (its schedstat stands).
void startProcess(const std::filesystem::path& proc, int pid, int ppid, uint64_t start = 5000)
{
    auto folder = proc / std::to_string(pid);
    std::filesystem::create_directories(folder);
    writeFile(folder / "stat", std::to_string(pid) + " (worker) S " + std::to_string(ppid) +
                                   " 1 1 0 -1 0 0 0 0 0 3 0 0 0 20 0 1 0 " + std::to_string(start) +
                                   " 0 0\n");
    writeFile(folder / "status", statusOf(1000, 100));
    writeFile(folder / "schedstat", "5000000 0 1\n");
}

// /proc/stat with `forkLine` ("processes N\n", or nothing) after the lines every fixture has.
void setForkCount(const std::filesystem::path& proc, const std::string& forkLine)
{
    writeFile(proc / "stat", "cpu  100 0 100 1000 0 0 0 0 0 0\nbtime 1700000000\n" + forkLine);
}

} // namespace

TEST(ProcessTable, EveryProcessCarriesUsageOnlyOwnOnesTheirDiskBytes)
{
    FixtureRoot root(csysinfoFixture("machine"), 1000);
    std::vector<csi_proc> records(16);
    int count = csi_list_processes(records.data(), 16, 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(records[0].pid, 90); // ascending pid order
    EXPECT_EQ(records[2].pid, 200);

    const csi_proc* app = find(records, count, 100);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(app->name, "my (odd) app) x");
    EXPECT_EQ(app->ppid, 90);
    EXPECT_EQ(app->uid, 1000u);
    EXPECT_EQ(app->start_usec, bootTime * 1000000 + 12345 * 10000);
    EXPECT_TRUE(app->has_rusage);
    EXPECT_EQ(app->cpu_ticks, 200 * nanosecondsPerTick);
    EXPECT_EQ(app->footprint, (1000u + 24 + 8) * 1024);
    EXPECT_EQ(app->peak_footprint, 2048u * 1024);
    EXPECT_TRUE(app->has_io);
    EXPECT_GT(app->read_ns, 0u);
    EXPECT_EQ(app->disk_read, 4096u);
    EXPECT_EQ(app->disk_write, 8192u);
    EXPECT_EQ(app->wakeups, 42u);
    EXPECT_EQ(app->threads, 7);
    EXPECT_FALSE(app->has_energy);
    EXPECT_EQ(app->energy_nj, 0u);

    const csi_proc* other = find(records, count, 200);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->name, "cupsd");
    EXPECT_EQ(other->uid, 1001u);
    // Another user's stat and status are readable: CPU time, memory and threads; its disk bytes are not.
    EXPECT_TRUE(other->has_rusage);
    EXPECT_EQ(other->cpu_ticks, 50 * nanosecondsPerTick);
    EXPECT_GT(other->footprint, 0u);
    EXPECT_EQ(other->threads, 3);
    EXPECT_FALSE(other->has_io);
    EXPECT_EQ(other->disk_read, 0u);
    EXPECT_EQ(other->disk_write, 0u);
}

TEST(ProcessTable, RootSeesEveryonesUsageAndThreadsOnlyWhenAsked)
{
    FixtureRoot root(csysinfoFixture("machine"), 0);
    std::vector<csi_proc> records(16);
    int count = csi_list_processes(records.data(), 16, 0);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(records[i].has_rusage) << records[i].pid;
        EXPECT_EQ(records[i].threads, -1) << records[i].pid;
    }
    EXPECT_EQ(find(records, count, 200)->disk_write, 2u);
}

TEST(ProcessTable, PastCapacityTheMostActiveAreKeptNotTheLowestPids)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    ProcessTable table;
    std::vector<csi_proc> records(16);
    ASSERT_EQ(table.list(records.data(), 16, false), 3);

    // The newest process (highest pid) is the one that ran since the last pass.
    writeFile(tree.path() / "proc/200/stat", statOf(200, 150, 500));
    records[1].pid = -7;
    ASSERT_EQ(table.list(records.data(), 1, false), 1);
    EXPECT_EQ(records[0].pid, 200);
    EXPECT_EQ(records[1].pid, -7); // nothing written past the capacity
    EXPECT_EQ(table.total(), 3);

    // Nothing ran: memory decides, and what is kept stays in pid order.
    writeFile(tree.path() / "proc/90/status", statusOf(0, 900000));
    writeFile(tree.path() / "proc/90/stat", statOf(90, 11, 1000));
    table.list(records.data(), 16, false); // its CPU time moved, so its status is read again
    ASSERT_EQ(table.list(records.data(), 2, false), 2);
    EXPECT_EQ(records[0].pid, 90);  // 900 MB
    EXPECT_EQ(records[1].pid, 200); // 3 MB, where pid 100 has 1 MB

    EXPECT_EQ(csi_list_processes(records.data(), 0, 1), 0);
    EXPECT_EQ(csi_list_processes(nullptr, 3, 1), 0);
}

TEST(ProcessTable, ReadProcessIgnoresTheOwnUserRule)
{
    FixtureRoot root(csysinfoFixture("machine"), 1000);
    csi_proc record{};
    ASSERT_EQ(csi_read_process(200, &record), 1);
    EXPECT_TRUE(record.has_rusage);
    EXPECT_EQ(record.threads, 3);
    EXPECT_EQ(record.cpu_ticks, 50 * nanosecondsPerTick);
    EXPECT_EQ(record.start_usec, bootTime * 1000000 + 500 * 10000);

    record.pid = 55;
    EXPECT_EQ(csi_read_process(4711, &record), 0);
    EXPECT_EQ(record.pid, 55); // untouched on failure
}

TEST(ProcessTable, CostlyFilesAreReReadOnlyWhenCpuMovesOrAtTheIdleCadence)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    auto proc = tree.path() / "proc" / "100";
    ProcessTable table;
    std::vector<csi_proc> records(16);
    auto footprintOf100 = [&] {
        int count = table.list(records.data(), 16, false);
        return find(records, count, 100)->footprint;
    };
    const uint64_t before = (1000u + 24 + 8) * 1024;
    ASSERT_EQ(footprintOf100(), before);

    // Memory changed but the CPU time did not: the cached footprint stands until the idle refresh comes
    // round.
    writeFile(proc / "status", statusOf(1000, 5000));
    int passesUntilRefresh = 0;
    while (footprintOf100() == before && passesUntilRefresh <= int(ProcessTable::idleRefreshPasses))
        ++passesUntilRefresh;
    EXPECT_GE(passesUntilRefresh, 1);
    EXPECT_LT(passesUntilRefresh, int(ProcessTable::idleRefreshPasses));

    // CPU time moved: the next pass re-reads status.
    writeFile(proc / "status", statusOf(1000, 6000));
    writeFile(proc / "stat", statOf(100, 999, 12345));
    EXPECT_EQ(footprintOf100(), 6000u * 1024);
}

TEST(ProcessTable, BootTimeFoundAfterALongInterruptLine)
{
    // Large machines print tens of kilobytes of interrupt counts before btime.
    FixtureCopy tree("machine");
    std::string interrupts = "intr 1";
    for (int i = 0; i < 8000; ++i)
        interrupts += " 12345";
    writeFile(tree.path() / "proc/stat", "cpu  1 0 1 1 0 0 0 0 0 0\n" + interrupts + "\nbtime 1600000000\n");
    FixtureRoot root(tree.path(), 1000);
    csi_proc record{};
    ASSERT_EQ(csi_read_process(100, &record), 1);
    EXPECT_EQ(record.start_usec, 1600000000ull * 1000000 + 12345 * 10000);
}

TEST(ProcessTable, ProcessThatBecomesAnotherUsersLosesItsDiskBytes)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    ProcessTable table;
    std::vector<csi_proc> records(16);
    int count = table.list(records.data(), 16, true);
    ASSERT_TRUE(find(records, count, 100)->has_rusage);

    // Same process (same start), now running as uid 0 after exec of a set-uid program.
    writeFile(tree.path() / "proc/100/stat", statOf(100, 500, 12345));
    writeFile(tree.path() / "proc/100/status", statusOf(0, 10));
    count = table.list(records.data(), 16, true);
    const csi_proc* changed = find(records, count, 100);
    EXPECT_EQ(changed->uid, 0u);
    EXPECT_TRUE(changed->has_rusage);
    EXPECT_EQ(changed->cpu_ticks, 500 * nanosecondsPerTick);
    EXPECT_FALSE(changed->has_io);
    EXPECT_EQ(changed->disk_read, 0u);
}

// Every open /proc file holds a page of kernel memory, so a process keeps only the file read every pass open:
// schedstat when it has one thread, stat when it has several or no run time in schedstat. Its usage still
// follows it when it runs, and a change of its thread count moves the kept file over.
TEST(ProcessTable, EachProcessKeepsOnlyTheFileReadEveryPassOpen)
{
    FixtureCopy tree("machine"); // 90: one thread, no schedstat; 100 and 200: several threads
    FixtureRoot root(tree.path(), 1000);
    auto proc = tree.path() / "proc";
    startProcess(proc, 300, 1);
    ProcessTable table;
    std::vector<csi_proc> records(16);
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_EQ(table.list(records.data(), 16, false), 4);
    EXPECT_EQ(table.keptDescriptors(), 4u);

    // 300 runs and grows: its stat and status are opened for the read and closed again.
    writeFile(proc / "300/schedstat", "9000000 0 2\n");
    writeFile(proc / "300/stat", "300 (worker) S 1 1 1 0 -1 0 0 0 0 0 40 0 0 0 20 0 1 0 5000 0 0\n");
    writeFile(proc / "300/status", statusOf(1000, 2048));
    int count = table.list(records.data(), 16, false);
    const csi_proc* grown = find(records, count, 300);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->cpu_ticks, 40 * nanosecondsPerTick);
    EXPECT_EQ(grown->footprint, 2048u * 1024);
    EXPECT_EQ(table.keptDescriptors(), 4u);

    // 300 starts a second thread, then goes back to one: one file kept throughout.
    writeFile(proc / "300/schedstat", "9500000 0 3\n");
    writeFile(proc / "300/stat", "300 (worker) S 1 1 1 0 -1 0 0 0 0 0 41 0 0 0 20 0 2 0 5000 0 0\n");
    for (int pass = 0; pass < 2; ++pass)
        table.list(records.data(), 16, false);
    EXPECT_EQ(table.keptDescriptors(), 4u);
    writeFile(proc / "300/schedstat", "9900000 0 4\n");
    writeFile(proc / "300/stat", "300 (worker) S 1 1 1 0 -1 0 0 0 0 0 42 0 0 0 20 0 1 0 5000 0 0\n");
    for (int pass = 0; pass < 2; ++pass)
        count = table.list(records.data(), 16, false);
    EXPECT_EQ(find(records, count, 300)->cpu_ticks, 42 * nanosecondsPerTick);
    EXPECT_EQ(table.keptDescriptors(), 4u);
}

TEST(ProcessTable, ReusedPidStartsFreshAndEndedProcessesLoseTheirDescriptors)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    ProcessTable table;
    std::vector<csi_proc> records(16);
    ASSERT_EQ(table.list(records.data(), 16, false), 3);
    ASSERT_EQ(table.list(records.data(), 16, false), 3); // each process's every-pass file is kept from here
    size_t keptWithAll = table.keptDescriptors();
    EXPECT_EQ(keptWithAll, 3u);

    // pid 100 now belongs to another user's process that started later: its old usage must not leak.
    writeFile(tree.path() / "proc/100/stat", statOf(100, 1, 99999));
    writeFile(tree.path() / "proc/100/status", statusOf(1001, 10));
    int count = table.list(records.data(), 16, false);
    const csi_proc* reused = find(records, count, 100);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->start_usec, bootTime * 1000000 + 99999 * 10000);
    EXPECT_EQ(reused->uid, 1001u);
    EXPECT_EQ(reused->cpu_ticks, 1 * nanosecondsPerTick);
    EXPECT_FALSE(reused->has_io);
    EXPECT_EQ(reused->disk_read, 0u);

    endProcess(tree.path() / "proc", 200);
    count = table.list(records.data(), 16, false);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(find(records, count, 200), nullptr);
    EXPECT_LT(table.keptDescriptors(), keptWithAll);
}

namespace {

// pid 100 as a single-threaded process (or with `threads`) of parent `ppid`.
std::string workerStat(int ppid, uint64_t utime, int threads = 1, char state = 'S')
{
    return "100 (worker) " + std::string(1, state) + " " + std::to_string(ppid) + " 100 100 0 -1 0 0 0 0 0 " +
           std::to_string(utime) + " 0 0 0 20 0 " + std::to_string(threads) + " 0 12345 0 0\n";
}

} // namespace

// Only a fixture can change a stat file without the process running: that is how these tests see which stat
// was used.
TEST(ProcessTable, AProcessThatDidNotRunKeepsItsStatUntilItRunsOrItsParentEnds)
{
    struct Case {
        const char* label;
        void (*endParent)(const std::filesystem::path& proc);
    };
    const Case cases[] = {
        {"parent gone", [](const std::filesystem::path& proc) { endProcess(proc, 90); }},
        {"parent a zombie",
         [](const std::filesystem::path& proc) {
             writeFile(proc / "90/stat",
                       "90 (gnome-launcher) Z 1 90 90 0 -1 0 0 0 0 0 6 5 0 0 20 0 1 0 1000 0 0\n");
         }},
    };
    for (const Case& c : cases) {
        FixtureCopy tree("machine");
        FixtureRoot root(tree.path(), 1000);
        auto proc = tree.path() / "proc";
        writeFile(proc / "100/stat", workerStat(90, 100));
        writeFile(proc / "100/schedstat", "1000000 0 1\n");
        ProcessTable table;
        std::vector<csi_proc> records(16);
        auto pass = [&] {
            int count = table.list(records.data(), 16, true);
            const csi_proc* worker = find(records, count, 100);
            return worker != nullptr ? *worker : csi_proc{};
        };
        pass();
        pass(); // its run time is known from here on

        writeFile(proc / "100/stat", workerStat(90, 300));
        EXPECT_EQ(pass().cpu_ticks, 100 * nanosecondsPerTick) << c.label;
        writeFile(proc / "100/schedstat", "3000000 0 2\n"); // it ran
        EXPECT_EQ(pass().cpu_ticks, 300 * nanosecondsPerTick) << c.label;

        // Handed to init when its parent ends, without running.
        writeFile(proc / "100/stat", workerStat(1, 300));
        EXPECT_EQ(pass().ppid, 90) << c.label;
        c.endParent(proc);
        EXPECT_EQ(pass().ppid, 1) << c.label;

        // With a second thread, the main thread's run time no longer covers the process.
        writeFile(proc / "100/schedstat", "4000000 0 3\n");
        writeFile(proc / "100/stat", workerStat(1, 400, 2));
        EXPECT_EQ(pass().threads, 2) << c.label;
        writeFile(proc / "100/stat", workerStat(1, 500, 2));
        EXPECT_EQ(pass().cpu_ticks, 500 * nanosecondsPerTick) << c.label;
    }
}

// A sleeping process's name comes from the stat kept since it last ran; kernel threads show names longer than
// a user process's 15 bytes, and those must come back whole too.
TEST(ProcessTable, NamesOfEveryLengthComeBackWholeWhileTheProcessSleeps)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    auto proc = tree.path() / "proc";
    ProcessTable table;
    std::vector<csi_proc> records(16);
    auto listedName = [&] {
        int count = table.list(records.data(), 16, false);
        const csi_proc* worker = find(records, count, 100);
        return worker != nullptr ? std::string(worker->name) : std::string("(not listed)");
    };
    const std::string names[] = {"worker", std::string(15, 'a'), std::string(16, 'b'),
                                 "kworker/u16:2-events_unbound", std::string(63, 'k'), "sh"};
    uint64_t runTime = 1000000;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        writeFile(proc / "100/stat",
                  "100 (" + name + ") S 1 100 100 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 12345 0 0\n");
        runTime += 1000;
        writeFile(proc / "100/schedstat", std::to_string(runTime) + " 0 1\n"); // it ran: stat is read
        EXPECT_EQ(listedName(), name);
        EXPECT_EQ(listedName(), name); // it sleeps: the kept stat is used
        EXPECT_EQ(listedName(), name);
    }
}

// Only a fixture can start a process without the fork count moving: that is how these tests see whether /proc
// was listed again.
TEST(ProcessTable, ANewProcessIsSeenAtOnceUnlessTheForkCountStandsStill)
{
    struct Case {
        const char* label;
        const char* forksBefore;
        const char* forksAfter;
        uint32_t caller = 1000;
        const char* procMountOptions = "rw";
        bool seenAtOnce;
    };
    const Case cases[] = {
        {"count moved", "processes 500\n", "processes 501\n", 1000, "rw", true},
        {"no count", "", "", 1000, "rw", true},
        {"count of 0", "processes 0\n", "processes 0\n", 1000, "rw", true},
        {"count unreadable", "processes 500\n", "processes x500\n", 1000, "rw", true},
        {"other users' processes hidden", "processes 500\n", "processes 500\n", 1000, "rw,hidepid=invisible",
         true},
        {"hidden, but root sees all", "processes 500\n", "processes 500\n", 0, "rw,hidepid=invisible", false},
        {"count stands", "processes 500\n", "processes 500\n", 1000, "rw", false},
    };
    for (const Case& c : cases) {
        FixtureCopy tree("machine");
        FixtureRoot root(tree.path(), c.caller);
        auto proc = tree.path() / "proc";
        writeFile(proc / "self/mountinfo",
                  std::string("22 28 0:21 / /proc rw,relatime - proc proc ") + c.procMountOptions + "\n");
        setForkCount(proc, c.forksBefore);
        ProcessTable table;
        std::vector<csi_proc> records(16);
        ASSERT_EQ(table.list(records.data(), 16, false), 3) << c.label;

        startProcess(proc, 300, 100);
        setForkCount(proc, c.forksAfter);
        int count = table.list(records.data(), 16, false);
        EXPECT_EQ(find(records, count, 300) != nullptr, c.seenAtOnce) << c.label;
        EXPECT_EQ(table.total(), c.seenAtOnce ? 4 : 3) << c.label;
        if (c.seenAtOnce)
            continue;
        // Listed again at the latest after relistPasses passes, whatever the count says.
        unsigned passes = 1;
        while (find(records, count, 300) == nullptr && passes <= PidListing::relistPasses) {
            count = table.list(records.data(), 16, false);
            ++passes;
        }
        EXPECT_NE(find(records, count, 300), nullptr) << c.label;
        EXPECT_LE(passes, PidListing::relistPasses) << c.label;
    }
}

TEST(ProcessTable, AProcessThatEndsIsDroppedAndItsChildrenHandedOnWhileTheForkCountStands)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    auto proc = tree.path() / "proc";
    startProcess(proc, 50, 200); // a child with a lower pid than its parent (pids wrapped)
    startProcess(proc, 300, 90);
    ProcessTable table;
    std::vector<csi_proc> records(16);
    int count = 0;
    auto ppidOf = [&](int32_t pid) {
        const csi_proc* record = find(records, count, pid);
        return record != nullptr ? record->ppid : -1;
    };
    for (int pass = 0; pass < 2; ++pass) // run times known from here on
        count = table.list(records.data(), 16, false);
    ASSERT_EQ(count, 5);
    unsigned listings = table.listings();
    size_t keptBefore = table.keptDescriptors();

    // Both parents end; their children are handed to init without running.
    endProcess(proc, 90);
    endProcess(proc, 200);
    for (int pid : {50, 300})
        writeFile(proc / std::to_string(pid) / "stat",
                  std::to_string(pid) + " (worker) S 1 1 1 0 -1 0 0 0 0 0 3 0 0 0 20 0 1 0 5000 0 0\n");
    count = table.list(records.data(), 16, false);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(table.total(), 3);
    EXPECT_EQ(find(records, count, 90), nullptr);
    EXPECT_EQ(find(records, count, 200), nullptr);
    EXPECT_EQ(ppidOf(300), 1);
    EXPECT_LT(table.keptDescriptors(), keptBefore);
    count = table.list(records.data(), 16, false);
    EXPECT_EQ(ppidOf(50), 1); // read before its parent was found gone: handed on at the next pass
    EXPECT_EQ(table.listings(), listings);

    // A zombie stays listed until it is reaped.
    writeFile(proc / "100/stat", workerStat(1, 150, 1, 'Z'));
    count = table.list(records.data(), 16, false);
    EXPECT_NE(find(records, count, 100), nullptr);
    endProcess(proc, 100);
    count = table.list(records.data(), 16, false);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table.listings(), listings);
}

TEST(ProcessTable, ProcessesThatComeAndGoInEveryPatternAreListedInPlace)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    auto proc = tree.path() / "proc";
    ProcessTable table;
    std::vector<csi_proc> records(512);
    std::vector<int32_t> running{90, 100, 200};
    uint64_t forks = 500;
    // Each round ends some and starts others: at the bottom, between, at the top, all of them, none.
    for (int round = 1; round <= 12; ++round) {
        std::vector<int32_t> next;
        for (int32_t pid : running) {
            if ((pid + round) % 3 == 0)
                endProcess(proc, pid);
            else
                next.push_back(pid);
        }
        int starting = round % 4 == 0 ? 0 : 5 * round;
        for (int i = 0; i < starting; ++i) {
            int32_t pid = 10 + ((round * 37 + i * 53) % 400);
            if (!std::filesystem::exists(proc / std::to_string(pid))) {
                startProcess(proc, pid, 1);
                next.push_back(pid);
            }
        }
        std::sort(next.begin(), next.end());
        running = next;
        setForkCount(proc, "processes " + std::to_string(forks += starting) + "\n");
        int count = table.list(records.data(), int(records.size()), false);
        std::vector<int32_t> listed;
        for (int i = 0; i < count; ++i)
            listed.push_back(records[i].pid);
        EXPECT_EQ(listed, running) << "round " << round;
        EXPECT_EQ(table.total(), int(running.size())) << "round " << round;
    }
    table.reset();
    EXPECT_EQ(table.keptDescriptors(), 0u);
}

// A single-threaded process that did not run keeps its stat and disk bytes at the idle cadence too; its
// memory is read again then (shared pages can be taken back while it sleeps). One that ran, even for less
// than a clock tick, has its disk bytes read again.
TEST(ProcessTable, AtTheIdleCadenceOnlyMemoryIsReadAgainForAProcessThatDidNotRun)
{
    for (bool ranBriefly : {false, true}) {
        FixtureCopy tree("machine");
        FixtureRoot root(tree.path(), 1000);
        auto folder = tree.path() / "proc/300";
        startProcess(tree.path() / "proc", 300, 1);
        writeFile(folder / "io", "read_bytes: 100\nwrite_bytes: 200\n");
        ProcessTable table;
        std::vector<csi_proc> records(16);
        csi_proc worker{};
        auto pass = [&] {
            int count = table.list(records.data(), 16, false);
            const csi_proc* found = find(records, count, 300);
            worker = found != nullptr ? *found : csi_proc{};
        };
        for (int i = 0; i < int(ProcessTable::idleRefreshPasses); ++i) // every cadence come round once
            pass();
        if (ranBriefly)
            writeFile(folder / "schedstat", "5000100 0 2\n");
        pass();
        writeFile(folder / "io", "read_bytes: 900\nwrite_bytes: 900\n");
        writeFile(folder / "stat", "300 (renamed) S 1 1 1 0 -1 0 0 0 0 0 3 0 0 0 20 0 1 0 5000 0 0\n");
        writeFile(folder / "status", statusOf(1000, 7000));
        int passes = 0;
        for (pass(); worker.footprint != 7000u * 1024 && passes <= int(ProcessTable::idleRefreshPasses);
             pass())
            ++passes;
        EXPECT_LT(passes, int(ProcessTable::idleRefreshPasses)) << ranBriefly;
        EXPECT_STREQ(worker.name, "worker") << ranBriefly;
        EXPECT_EQ(worker.disk_read, ranBriefly ? 900u : 100u) << ranBriefly;
    }
}

// Under a low hard limit (room for 2.6 descriptors per process) every process still keeps the file it is read
// through every pass: a process that did not run is known from its kept schedstat, not by reading its stat again.
TEST(ProcessTable, UnderALowDescriptorLimitIdleProcessesAreStillKnownFromTheirKeptSchedstat)
{
    FixtureCopy tree("machine");
    FixtureRoot root(tree.path(), 1000);
    auto proc = tree.path() / "proc";
    constexpr int processes = 400;
    for (int pid = 1000; pid < 1000 + processes; ++pid)
        startProcess(proc, pid, 1);
    // In a child: the lowered hard limit cannot be raised again.
    pid_t child = fork();
    if (child == 0) {
        struct rlimit limit {
            1562, 1562
        }; // a budget of 1,050 for the table: 2.6 per process
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(2);
        ProcessTable table;
        std::vector<csi_proc> records(1024);
        for (int pass = 0; pass < 3; ++pass)
            table.list(records.data(), 1024, false);
        for (int pid = 1000; pid < 1000 + processes; ++pid) // CPU time moved without running: only stat tells
            writeFile(proc / std::to_string(pid) / "stat",
                      std::to_string(pid) + " (worker) S 1 1 1 0 -1 0 0 0 0 0 9 0 0 0 20 0 1 0 5000 0 0\n");
        int count = table.list(records.data(), 1024, false);
        int statReadAgain = 0;
        for (int i = 0; i < count; ++i)
            statReadAgain += records[i].pid >= 1000 && records[i].cpu_ticks == 9 * nanosecondsPerTick ? 1 : 0;
        // Only those whose idle refresh falls on this pass.
        _exit(statReadAgain <= processes / int(ProcessTable::idleRefreshPasses) + 1 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessBuffer, FollowsTheMachineUpAndDownAndSaysWhenItCut)
{
    using quorvel::csysinfo::ProcessBuffer;
    ProcessBuffer buffer;
    int machine = 5000;  // processes there are
    int lastTotal = 100; // what the table read at its last listing (an old, smaller machine)
    int listings = 0;
    auto total = [&] { return lastTotal; };
    auto lister = [&](csi_proc* out, int capacity) {
        ++listings;
        int kept = std::min(machine, capacity);
        for (int i = 0; i < kept; ++i)
            out[i].pid = i + 1;
        lastTotal = machine;
        return kept;
    };

    // The machine grew since the last listing: listed once more, whole.
    ProcessBuffer::Listing grown = buffer.list(total, lister);
    EXPECT_EQ(listings, 2);
    EXPECT_EQ(grown.count, 5000);
    EXPECT_FALSE(grown.partial);
    EXPECT_EQ(grown.records[4999].pid, 5000);

    machine = 200;
    buffer.list(total, lister);
    buffer.list(total, lister);
    EXPECT_LT(buffer.capacity(), 1000); // given back at the listing after the one that saw it shrink

    // A flood past the bound keeps the bound and says so.
    machine = 100000;
    lastTotal = machine;
    ProcessBuffer::Listing flooded = buffer.list(total, lister);
    EXPECT_EQ(flooded.count, ProcessBuffer::maximumRecords);
    EXPECT_TRUE(flooded.partial);
}
