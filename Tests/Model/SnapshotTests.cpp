/*
 * Checks the small calculations and lookups on a snapshot and its samples: clamped fractions, the
 * CPU share no app accounts for, finding a group by process key, and default values. The helpers
 * process and row build just enough of a sample or group for these tests and leave the rest at its
 * defaults. The last test covers GuideMatches, whose copies start on one shared table yet must
 * keep their content when either side changes later.
 */
#include "QuorvelCore/Model/ListeningPort.hpp"
#include "QuorvelCore/Model/NormalBusyItem.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

ProcessSample process(std::int32_t pid, std::uint64_t start)
{
    ProcessSample s;
    s.pid = pid;
    s.startTime = start;
    return s;
}

AppGroup row(std::string id, double share, std::vector<ProcessSample> members)
{
    AppGroup g;
    g.id = std::move(id);
    g.cpuShare = share;
    g.processes = std::move(members);
    return g;
}

} // namespace

TEST(FanSample, FractionIsClampedToTheFansRange)
{
    struct Case {
        double rpm, min, max, fraction;
    };
    // 1200 rpm gives (1200 - 1000) / (5000 - 1000) = 0.05, and 900 and 6000 are clamped to 0 and
    // 1. An empty range (2000 to 2000) would divide by zero and a reversed one has no meaning, so
    // both give 0.
    for (const Case& c : {Case{1200, 1000, 5000, 0.05}, Case{900, 1000, 5000, 0}, Case{6000, 1000, 5000, 1},
                          Case{3000, 2000, 2000, 0}, Case{3000, 5000, 1000, 0}})
        EXPECT_DOUBLE_EQ((FanSample{c.rpm, c.min, c.max}.fraction()), c.fraction) << c.rpm;
}

TEST(HeatSample, FastestFanKeepsTheEarlierOnTies)
{
    HeatSample heat;
    EXPECT_FALSE(heat.fastestFan());
    heat.fans = {{2000, 1000, 5000}, {2000, 1200, 6000}, {1500, 0, 0}};
    // Both leading fans turn at 2000, so their minimum tells them apart: 1000 belongs to the
    // earlier one.
    EXPECT_EQ(heat.fastestFan()->minRPM, 1000);
    heat.fans.push_back({2500, 7, 8});
    EXPECT_EQ(heat.fastestFan()->rpm, 2500);
}

TEST(DiskSample, FreeFractionOfAnEmptyDiskIsOne)
{
    // A capacity of 0 would make the division 0 / 0, so it counts as wholly free and does not look
    // like a full disk.
    EXPECT_EQ((DiskSample{0, 0}.freeFraction()), 1.0);
    EXPECT_DOUBLE_EQ((DiskSample{200, 50}.freeFraction()), 0.25);
}

TEST(Snapshot, UnattributedCPUNeverGoesNegative)
{
    Snapshot snapshot;
    snapshot.system.cpu.total = 40;
    // The rows add up to 43, more than the total of 40, so the difference of -3 is raised to 0.
    // Below, 40 - 25 leaves 15.
    snapshot.apps = {row("a", 30, {}), row("b", 13, {})};
    EXPECT_EQ(snapshot.unattributedCPU(), 0);
    snapshot.apps = {row("a", 20, {}), row("b", 5, {})};
    EXPECT_DOUBLE_EQ(snapshot.unattributedCPU(), 15);
}

TEST(Snapshot, GroupContainingMatchesPidAndStartTime)
{
    Snapshot snapshot;
    snapshot.apps = {row("a", 0, {process(1, 10), process(2, 20)}), row("b", 0, {process(3, 30)})};
    EXPECT_EQ(snapshot.group(ProcessKey{3, 30})->id, "b");
    // The pid matches but the start time does not, so this is a different process that reused the
    // number.
    EXPECT_FALSE(snapshot.group(ProcessKey{3, 31}));
    auto all = snapshot.allProcesses();
    ASSERT_EQ(all.size(), 3u);
    // Processes come out in group order, then member order, which puts the only member of "b"
    // last.
    EXPECT_EQ(all[2].pid, 3);
}

TEST(SystemSample, StartsEmptyAndCalm)
{
    SystemSample system;
    EXPECT_FALSE(system.battery);
    EXPECT_FALSE(system.disk);
    EXPECT_FALSE(system.gpu);
    EXPECT_FALSE(system.network);
    EXPECT_EQ(system.heat.thermal, ThermalLevel::nominal);
    EXPECT_EQ(system.memory.pressure, MemoryPressure::normal);
    EXPECT_GE(system.coreCount, 1);
}

TEST(ThermalLevel, RawValuesAndOrder)
{
    // The raw values 4 and -1 lie outside the enum and give no level, not a nearest one.
    EXPECT_FALSE(thermalLevelFromRaw(4));
    EXPECT_FALSE(thermalLevelFromRaw(-1));
    EXPECT_EQ(thermalLevelFromRaw(2), ThermalLevel::serious);
    EXPECT_GT(ThermalLevel::serious, ThermalLevel::fair);
    EXPECT_LT(MemoryPressure::warning, MemoryPressure::critical);
    EXPECT_EQ(json::Value(MemoryPressure::critical), 2);
}

TEST(NormalBusyItem, EmptySubjectFallsBackToTitle)
{
    NormalBusyItem item("indexing", "Spotlight is indexing", "normal", std::nullopt, "macos.spotlight",
                        std::nullopt, {}, 100, 40, "");
    EXPECT_EQ(item.subject, "Spotlight is indexing");
    NormalBusyItem named("x", "title", "", std::nullopt, "g", std::nullopt, {}, 0, 0, "Spotlight");
    EXPECT_EQ(named.subject, "Spotlight");
}

TEST(ListeningPort, IdPutsPidFirst)
{
    // The port is the first constructor argument and the pid the second, the reverse of their
    // order in the id.
    ListeningPort port{3000, 812, "node", true, std::nullopt};
    EXPECT_EQ(port.id(), "812:3000");
}

TEST(GuideMatches, ACopyKeepsItsMatchesWhileTheOriginalChanges)
{
    auto matched = [](std::string id) {
        GuideMatch match;
        match.entry.id = std::move(id);
        return match;
    };
    GuideMatches live;
    live.emplace(ProcessKey{1, 10}, matched("one"));
    live.emplace(ProcessKey{2, 20}, matched("two"));
    GuideMatches snapshot = live;
    EXPECT_EQ(snapshot.entryOf(ProcessKey{1, 10}), live.entryOf(ProcessKey{1, 10})); // one shared table

    live.erase(ProcessKey{1, 10});
    live.emplace(ProcessKey{3, 30}, matched("three"));
    live.erase(ProcessKey{2, 20});
    // Emplacing on a key already present reports false and keeps the old match, so "three"
    // survives below.
    EXPECT_FALSE(live.emplace(ProcessKey{3, 30}, matched("other")));
    EXPECT_EQ(live.size(), 1u);
    EXPECT_EQ(live.at(ProcessKey{3, 30}).entry.id, "three");

    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot.at(ProcessKey{1, 10}).entry.id, "one");
    EXPECT_EQ(snapshot.at(ProcessKey{2, 20}).entry.id, "two");
    EXPECT_EQ(snapshot.find(ProcessKey{3, 30}), snapshot.end());

    GuideMatches empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.erase(ProcessKey{1, 10}), 0u);
    // Clearing the copy must not reach the original either, so the separation is checked in both
    // directions.
    snapshot.clear();
    EXPECT_TRUE(snapshot.empty());
    EXPECT_EQ(live.size(), 1u);
}
