/*
 * Checks how raw kernel text becomes CPU shares, per-core loads and a memory breakdown. Most tests
 * feed literal text or write proc and sys files into a temporary folder used as the reader's root,
 * so the expected figures can be worked out by hand. The CPU and core readers keep the previous
 * counters between calls, which makes the order of writes and reads within a test part of what it
 * checks. The memory functions are called without a reader object, on one text or root at a time.
 * A few tests read the running machine instead and check ranges and agreement rather than fixed
 * values.
 */
#include "QuorvelCore/Readers/CPUReader.hpp"
#include "QuorvelCore/Readers/CoreReader.hpp"
#include "QuorvelCore/Readers/MemoryReader.hpp"
#include "Platform/Process/ChildProcess.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

TEST(CPUTicks, FoldsStatFieldsWithoutCountingGuestTwice)
{
    // user nice system idle iowait irq softirq steal guest guest_nice
    auto ticks = parseTotalTicks("cpu  100 5 30 800 20 3 2 1 40 4\ncpu0 50 1 10 400 10 1 1 0 0 0\n");
    ASSERT_TRUE(ticks);
    // In the order user, system, idle, nice: system is 30 + 3 irq + 2 softirq + 1 steal = 36 and
    // idle is 800 + 20 iowait = 820. The guest fields 40 and 4 are left out because the kernel
    // already counts them in user and nice.
    EXPECT_EQ(*ticks, (CPUTicks{100, 36, 820, 5}));
    // The summary row "cpu" and the "intr" row are not cores, which leaves cpu0 and cpu1.
    EXPECT_EQ(parseCoreTicks("cpu  1 2 3 4\ncpu0 1 0 1 2\ncpu1 2 0 2 4\nintr 5\n").size(), 2u);
    EXPECT_FALSE(parseTotalTicks("intr 1 2 3\n"));
    EXPECT_FALSE(parseTotalTicks("cpu  1 2\n"));
}

TEST(CPUReader, FirstReadIsZeroThenSharesSinceThePrevious)
{
    TemporaryFolder tree;
    tree.write("proc/loadavg", "2.50 1.00 0.50 1/100 42\n");
    tree.write("proc/stat", "cpu  1000 0 500 8500 0 0 0 0 0 0\n");
    CPUReader reader(tree.path());
    CPUSample first = reader.read();
    // Shares need two readings, so the first gives 0 and stores the baseline; the load average
    // needs no baseline and is there at once.
    EXPECT_EQ(first.total, 0);
    EXPECT_EQ(first.load1, 2.5);
    tree.write("proc/stat", "cpu  1060 20 520 8900 0 0 0 0 0 0\n");
    CPUSample second = reader.read();
    // The counters moved by 60 user, 20 nice, 20 system and 400 idle, 500 in all. Nice time counts
    // as user, hence 80 of 500.
    EXPECT_DOUBLE_EQ(second.user, 80.0 / 500 * 100);
    EXPECT_DOUBLE_EQ(second.system, 20.0 / 500 * 100);
    EXPECT_DOUBLE_EQ(second.total, 20);
    EXPECT_FALSE(reader.lastReadFailed());

    tree.write("proc/stat", "garbage\n");
    EXPECT_EQ(reader.read().total, 0);
    EXPECT_TRUE(reader.lastReadFailed());
    // The counters before the failure are still the baseline.
    tree.write("proc/stat", "cpu  1160 20 520 8900 0 0 0 0 0 0\n");
    // From the last good reading user moved by 100 and nothing else did, so the share is 100 %.
    // Had the failed read dropped the baseline, this would be a first read again and give 0.
    EXPECT_DOUBLE_EQ(reader.read().total, 100);
}

TEST(CPUReader, CounterThatWrappedPast32BitsGivesTheSmallDifference)
{
    CPUTicks before{0xFFFFFFF0u, 0, 0xFFFFFF00u, 0};
    // User passes 2^32 while idle ends at 0xFFFFFF40, just short of it, so the two counters are on
    // different sides of the 32-bit limit.
    CPUTicks after{0x100000010u, 0, 0x100000000u - 0x100 + 0x40, 0};
    CPUSample sample = CPUReader::shares(before, after);
    // user moved 32 ticks, idle 64: one third busy.
    EXPECT_NEAR(sample.total, 100.0 / 3, 1e-9);
}

// Each update compares with the list given just before it. In the last step user gains 10 while
// idle falls by 1: 10 busy out of a total of 9 would be 111 % without the cap.
TEST(CoreReader, EmptyWhenTheCoreCountChangesAndCapsAt100)
{
    auto core = [](std::uint64_t user, std::uint64_t idle) { return CPUTicks{.user = user, .idle = idle}; };
    CoreReader reader;
    EXPECT_TRUE(reader.update({core(10, 90), core(10, 90)}).empty());
    // The second core's counters did not move; a total difference of zero must give 0, not a
    // division by zero.
    EXPECT_EQ(reader.update({core(20, 90), core(10, 90)}), (std::vector<double>{100, 0}));
    EXPECT_TRUE(reader.update({core(20, 90)}).empty()); // a core went offline
    // The one-core list that gave an empty result became the new baseline: 10 busy and 10 idle
    // since then make 50 %.
    EXPECT_EQ(reader.update({core(30, 100)}), (std::vector<double>{50}));
    // A busy difference larger than the total difference is capped.
    EXPECT_EQ(reader.update({core(40, 99)}), (std::vector<double>{100}));
}

TEST(CoreReader, PutsTheEfficiencyCoresFirst)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        // Runs parallel to values: values[i] was measured on CPU cpus[i]. With CPU 2 offline, CPU
        // 3 sits at index 2, so a CPU number can't serve as an index.
        std::vector<int> cpus;
        std::vector<int> efficiency;
        std::vector<double> ordered;
    };
    // Values named after their CPU number so the order shows.
    const std::vector<Case> cases = {
        {"Intel: performance cores numbered first", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {4, 5}, {4, 5, 0, 1, 2, 3}},
        {"ARM: little cores already first", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1}, {0, 1, 2, 3}},
        {"no hybrid cores", {0, 1, 2}, {0, 1, 2}, {}, {0, 1, 2}},
        {"an offline efficiency core is skipped", {0, 1, 3}, {0, 1, 3}, {2, 3}, {3, 0, 1}},
        {"values that do not match the online list stay as read", {7, 8, 9}, {0, 1}, {1}, {7, 8, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreReader::efficiencyFirst(c.values, c.cpus, c.efficiency), c.ordered) << c.name;
}

TEST(CoreReader, ReadsTheHybridListsOfItsRoot)
{
    TemporaryFolder tree;
    tree.write("sys/devices/system/cpu/online", "0-3\n");
    tree.write("sys/devices/cpu_core/cpus", "0-1\n");
    tree.write("sys/devices/cpu_atom/cpus", "2-3\n");
    CoreReader reader(tree.path());
    // The summary row stays at zero in both texts, so the loads expected below have to come from
    // the per-core rows.
    tree.write("proc/stat", "cpu  0 0 0 0\ncpu0 0 0 0 0\ncpu1 0 0 0 0\ncpu2 0 0 0 0\ncpu3 0 0 0 0\n");
    EXPECT_TRUE(reader.read().empty());
    // Only the efficiency cores (2 and 3) were busy: they come first.
    tree.write("proc/stat", "cpu  0 0 0 0\ncpu0 0 0 0 10\ncpu1 0 0 0 10\ncpu2 10 0 0 0\ncpu3 5 0 0 5\n");
    EXPECT_EQ(reader.read(), (std::vector<double>{100, 50, 0, 0}));
}

constexpr const char* meminfo = "MemTotal:       1000 kB\n"
                                "MemFree:         100 kB\n"
                                "MemAvailable:    500 kB\n"
                                "Buffers:          20 kB\n"
                                "Cached:          200 kB\n"
                                "Unevictable:      10 kB\n"
                                "SwapTotal:       400 kB\n"
                                "SwapFree:        300 kB\n"
                                "AnonPages:       300 kB\n"
                                "Shmem:            50 kB\n"
                                "SReclaimable:     30 kB\n"
                                "SUnreclaim:       20 kB\n"
                                "KernelStack:       5 kB\n"
                                "PageTables:       15 kB\n";

// Of the 1000 kB, 500 are available and 500 in use. The system's part is what remains of use: 500
// − 300 app − 40 compressed = 160. Available splits into 200 cached and 300 free, so free here is
// more than the MemFree row's 100.
TEST(MemoryReader, MapsMeminfoOntoTheSample)
{
    // The third argument is the compressed size in bytes, while the meminfo rows are in kB.
    auto sample = MemoryReader::fromTexts(meminfo, "", 40 * 1024);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->total, 1000u * 1024);
    // In use is total − MemAvailable, as free(1) says; its parts and available's parts fill the total.
    EXPECT_EQ(sample->used, 500u * 1024);
    EXPECT_EQ(sample->app, 300u * 1024);
    EXPECT_EQ(sample->compressed, 40u * 1024);
    EXPECT_EQ(sample->wired, 160u * 1024);
    EXPECT_EQ(sample->cached, 200u * 1024);
    EXPECT_EQ(sample->free, 300u * 1024);
    EXPECT_EQ(sample->swapUsed, 100u * 1024);
    EXPECT_EQ(sample->pressure, MemoryPressure::normal);
    // Without MemTotal there is nothing to measure against, so no sample comes back.
    EXPECT_FALSE(MemoryReader::fromTexts("MemFree: 1 kB\n", ""));
}

TEST(MemoryReader, InUseIsTotalLessAvailableAndItsPartsNeverExceedIt)
{
    struct Case {
        const char* what;
        std::string extra;
        // Expected figures in kB, like the texts; the loop multiplies them by 1024 to compare with
        // the sample's bytes.
        std::uint64_t used, app, compressed, wired, cached, free;
    };
    const std::string withoutAvailable = [] {
        std::string text = meminfo;
        const std::size_t at = text.find("MemAvailable:");
        // Erases up to and including the newline, so the rows before and after stay whole.
        text.erase(at, text.find('\n', at) + 1 - at);
        return text;
    }();
    // Without MemAvailable, 100 free + 200 cached = 300 kB count as available, so 700 are in use
    // and 700 − 300 app = 400 are the system's. In the last case available is held to the 100 kB
    // total, use becomes 0, and the 80 kB of AnonPages are cut to 0 with it.
    const Case cases[] = {
        // More compressed than in use leaves no room for the system's part, never a wrap-around.
        {"zswap larger than the rest", std::string(meminfo) + "Zswap:  700 kB\n", 500, 300, 200, 0, 200, 300},
        // Kernels before 3.14: free memory and the reclaimable caches are available.
        {"no MemAvailable", withoutAvailable + "Zswap:  0 kB\n", 700, 300, 0, 400, 200, 100},
        {"available above total", "MemTotal: 100 kB\nMemAvailable: 150 kB\nAnonPages: 80 kB\n", 0, 0, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sample = MemoryReader::fromTexts(c.extra, "");
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->used, c.used * 1024);
        EXPECT_EQ(sample->app, c.app * 1024);
        EXPECT_EQ(sample->compressed, c.compressed * 1024);
        EXPECT_EQ(sample->wired, c.wired * 1024);
        EXPECT_EQ(sample->cached, c.cached * 1024);
        EXPECT_EQ(sample->free, c.free * 1024);
        // The five parts must add up exactly, even when a part was cut: 300 + 200 + 0 + 200 + 300
        // = 1000 kB in the first case.
        EXPECT_EQ(sample->app + sample->compressed + sample->wired + sample->cached + sample->free, sample->total);
    }
}

TEST(MemoryReader, InUseReadsAsFreeDoesOnThisMachine)
{
    ChildProcess::Options options;
    options.path = "/usr/bin/free";
    options.arguments = {"-b"};
    // Read once before and once after free runs, so that its figure can be held against the range
    // the two span.
    const MemorySample before = MemoryReader::read("/");
    const ChildProcess::Result free = ChildProcess::run(options);
    const MemorySample after = MemoryReader::read("/");
    if (!free.succeeded())
        GTEST_SKIP() << "no free(1) here";
    // "Mem:  <total> <used> <free> <shared> <buff/cache> <available>"
    std::istringstream line(free.output.substr(free.output.find("Mem:") + 4));
    std::uint64_t total = 0, used = 0;
    line >> total >> used;
    EXPECT_EQ(before.total, total);
    // Memory moves between the three reads; the figure is free's, not the old sum of parts (often ~1 GB off).
    const std::uint64_t low = std::min(before.used, after.used), high = std::max(before.used, after.used);
    // Allows 64 MiB of drift. The slack is added to used rather than taken from low, because an
    // unsigned subtraction could wrap below zero.
    EXPECT_GE(used + (64u << 20), low);
    EXPECT_LE(used, high + (64u << 20));
}

TEST(MemoryReader, PressureFromStallsAndAvailableMemory)
{
    // With a total of 1000, the rows without stall text have 9 %, 4 % and 50 % available and give
    // warning, critical and normal. The stall rows all keep 50 % available, so their levels come
    // from the averages.
    const std::uint64_t total = 1000;
    struct Case {
        const char* psi;
        std::uint64_t available;
        int level;
        MemoryPressure pressure;
    } cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0 avg300=0 total=0\n", 500, 1,
         MemoryPressure::normal},
        {"some avg10=12.00 avg60=0 avg300=0 total=0\nfull avg10=3.00 avg60=0 avg300=0 total=0\n", 500, 2,
         MemoryPressure::warning},
        {"some avg10=40.00 avg60=0 avg300=0 total=0\nfull avg10=10.00 avg60=0 avg300=0 total=0\n", 500, 4,
         MemoryPressure::critical},
        {"", 90, 2, MemoryPressure::warning},
        {"", 40, 4, MemoryPressure::critical},
        {"", 500, 1, MemoryPressure::normal},
    };
    for (const Case& c : cases) {
        int level = MemoryReader::pressureLevel(c.psi, c.available, total);
        EXPECT_EQ(level, c.level) << c.psi << c.available;
        EXPECT_EQ(MemoryReader::pressureFromLevel(level), c.pressure);
    }
    // The table yields levels 1, 2 and 4; a 3 in the gap is still mapped, to warning.
    EXPECT_EQ(MemoryReader::pressureFromLevel(3), MemoryPressure::warning);
}

TEST(MemoryReader, UnreadableMeminfoGivesNeutralFill)
{
    TemporaryFolder empty;
    // readChecked reports the failure as an empty optional, while read hides it behind a default
    // sample; a caller that must tell the two apart needs readChecked.
    EXPECT_FALSE(MemoryReader::readChecked(empty.path()));
    MemorySample sample = MemoryReader::read(empty.path());
    EXPECT_EQ(sample, MemorySample{});
}

TEST(LiveMachine, ProcStatAndMeminfoAreReadable)
{
    CPUReader cpu;
    cpu.read();
    // One read is enough here: the shares are still 0 without a baseline, but the failure flag
    // already tells whether /proc/stat was parsed.
    EXPECT_FALSE(cpu.lastReadFailed());
    auto memory = MemoryReader::readChecked();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->total, 0u);
    EXPECT_LE(memory->used, memory->total);
}

} // namespace
} // namespace quorvel
