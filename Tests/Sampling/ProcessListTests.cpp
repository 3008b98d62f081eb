// The process list: per-process rates from tracks, the new-process rule, names and paths, the responsible
// map, pruning, and a track first seen without usage.
#include "QuorvelCore/Sampling/ProcessList.hpp"
#include "SamplingTestSupport.hpp"

namespace quorvel::testing {
namespace {

constexpr std::uint64_t second = 1'000'000'000ull;

struct ListRig {
    FakeReaders readers;
    FakeClock clock{1000.0, 1'800'000'000.0};
    ProcessList list;
    HelperBatches helper;
    SamplerReaders::PSRows rows;
    SamplerReaders::GPUShares gpu;
    std::uint64_t tick = 0;
    int cores = 4;
    bool readTimes = false;

    ProcessList::Result pass(double afterSeconds = 0)
    {
        clock.advance(afterSeconds);
        ProcessList::Inputs inputs;
        inputs.nowNS = static_cast<std::uint64_t>(clock.uptime() * 1e9);
        inputs.tick = ++tick;
        inputs.cores = cores;
        inputs.helper = &helper;
        inputs.psRows = &rows;
        inputs.gpuByPid = &gpu;
        inputs.clock = &clock;
        inputs.readTimesOnUptime = readTimes;
        return list.build(readers, inputs);
    }
    std::uint64_t wallUsec(double offset = 0) const
    {
        return static_cast<std::uint64_t>((clock.now() + offset) * 1e6);
    }
};

const ProcessSample* find(const ProcessList::Result& result, std::int32_t pid)
{
    for (const ProcessSample& p : result.samples)
        if (p.pid == pid)
            return &p;
    return nullptr;
}

TEST(ProcessList, RatesComeFromTheDifferenceToThePreviousPass)
{
    ListRig rig;
    csi_proc busy = record(10, 5, true, 3 * second);
    busy.disk_write = 1000;
    rig.readers.processes = {busy};
    ProcessList::Result first = rig.pass();
    ASSERT_EQ(first.samples.size(), 1u);
    EXPECT_FALSE(first.samples[0].cpuOfOneCore); // the first pass after start has no rates
    EXPECT_DOUBLE_EQ(*first.samples[0].cpuSeconds, 3.0);

    busy.cpu_ticks += second; // one second of CPU in two seconds
    busy.disk_write += 4000;
    rig.readers.processes = {busy};
    ProcessList::Result later = rig.pass(2);
    const ProcessSample& sample = later.samples[0];
    EXPECT_NEAR(*sample.cpuOfOneCore, 50, 1e-9);
    EXPECT_NEAR(*sample.cpuShare, 12.5, 1e-9);
    EXPECT_NEAR(*sample.diskWriteBps, 2000, 1e-9);
    EXPECT_NEAR(*sample.diskReadBps, 0, 1e-9);
    EXPECT_FALSE(sample.watts); // Linux has no per-process energy counter
    EXPECT_EQ(sample.source, ProcessSample::Source::libproc);

    busy.cpu_ticks -= 2 * second; // a counter that went down gives no rate, never a negative one
    rig.readers.processes = {busy};
    EXPECT_FALSE(rig.pass(2).samples[0].cpuOfOneCore);
}

TEST(ProcessList, AProcessThatStartedSinceThePreviousPassGetsRatesAtOnce)
{
    ListRig rig;
    rig.readers.processes = {record(10, 5)};
    rig.pass();
    std::uint64_t previousPassWall = rig.wallUsec();

    csi_proc fresh = record(20, previousPassWall + 500'000, true, second / 2);
    csi_proc older = record(30, previousPassWall - 500'000, true, second / 2);
    rig.readers.processes = {record(10, 5), fresh, older};
    ProcessList::Result result = rig.pass(2);
    ASSERT_TRUE(find(result, 20)->cpuOfOneCore);
    EXPECT_NEAR(*find(result, 20)->cpuOfOneCore, 25, 1e-9);
    EXPECT_NEAR(*find(result, 20)->cpuShare, 6.25, 1e-9);
    EXPECT_FALSE(find(result, 20)->diskReadBps);
    EXPECT_FALSE(find(result, 30)->cpuOfOneCore); // it existed before the previous pass
}

TEST(ProcessList, ATrackFirstSeenWithoutUsageGetsABaselineBeforeAnyRate)
{
    ListRig rig;
    rig.readers.processes = {record(40, 5, false)}; // listed while its usage could not be read
    rig.pass();

    // Later read with usage: a lifetime of 100 s CPU must not become one pass's rate.
    rig.readers.processes = {record(40, 5, true, 100 * second)};
    EXPECT_FALSE(rig.pass(2).samples[0].cpuOfOneCore);

    rig.readers.processes = {record(40, 5, true, 101 * second)};
    EXPECT_NEAR(*rig.pass(2).samples[0].cpuOfOneCore, 50, 1e-9);
}

TEST(ProcessList, NoProcessRunsAboveItsThreadsOrTheMachinesCores)
{
    // Counters a tick ahead of the clock: 2.02 s of CPU in 2 s.
    struct Case {
        const char* label;
        std::int32_t threads;
        int cores;
        double ofOneCore;
    };
    const Case cases[] = {
        {"one thread: at most one core", 1, 4, 100},
        {"four threads may use more than one", 4, 4, 101},
        {"threads unknown: at most the machine", -1, 1, 100},
        {"threads unknown on a big machine", -1, 4, 101},
    };
    for (const Case& c : cases) {
        ListRig rig;
        rig.cores = c.cores;
        csi_proc loop = record(10, 5, true, 0);
        loop.threads = c.threads;
        rig.readers.processes = {loop};
        rig.pass();
        loop.cpu_ticks = 2'020'000'000;
        rig.readers.processes = {loop};
        EXPECT_NEAR(*rig.pass(2).samples[0].cpuOfOneCore, c.ofOneCore, 1e-9) << c.label;
    }
}

TEST(ProcessList, NamesComeFromThePathAskedForAtMostThreeTimes)
{
    ListRig rig;
    rig.readers.paths[11] = "/usr/bin/python3.11";
    rig.readers.paths[12] = "/opt/odd/";
    rig.readers.processes = {record(0, 1, false, 0, "swapper"), record(11, 5, true, 0, "python3"),
                             record(12, 5, true, 0, "odd"), record(13, 5, true, 0, "hidden")};
    for (int pass = 0; pass < 5; ++pass)
        rig.pass(1);
    ProcessList::Result result = rig.pass(1);

    EXPECT_EQ(find(result, 0)->name, "swapper"); // the kernel's own name, never another system's
    EXPECT_EQ(rig.readers.pathCalls.count(0), 0u);
    EXPECT_EQ(find(result, 11)->name, "python3.11");
    EXPECT_EQ(find(result, 11)->path, "/usr/bin/python3.11");
    EXPECT_EQ(rig.readers.pathCalls[11], 1);
    EXPECT_EQ(find(result, 12)->name, "odd"); // a path ending in "/" keeps the short name
    EXPECT_EQ(find(result, 13)->name, "hidden");
    EXPECT_FALSE(find(result, 13)->path);
    EXPECT_EQ(rig.readers.pathCalls[13], 3);
}

TEST(ProcessList, AnotherUsersClosedLinkIsAskedOncePerProcessStart)
{
    ListRig rig;
    rig.readers.commandNames[14] = "postgres-writer";
    rig.readers.processes = {record(14, 5, true, 0, "postgres")};
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_EQ(rig.pass(1).samples[0].name, "postgres-writer");
    EXPECT_EQ(rig.readers.pathCalls[14], 1);

    // The pid handed to a new process: its link is asked again, once.
    rig.readers.processes = {record(14, 9, true, 0, "postgres")};
    for (int pass = 0; pass < 5; ++pass)
        rig.pass(1);
    EXPECT_EQ(rig.readers.pathCalls[14], 2);
}

TEST(ProcessList, TheResponsibleProcessIsAskedOnceAndKeptForLaterPassesWithoutUsage)
{
    ListRig rig;
    rig.readers.responsible[21] = 20;
    rig.readers.processes = {record(20, 5), record(21, 5), record(22, 5, false)};
    ProcessList::Result first = rig.pass();
    EXPECT_EQ(first.responsible, (std::unordered_map<std::int32_t, std::int32_t>{{21, 20}}));
    EXPECT_EQ(rig.readers.calls["responsible"], 2); // own processes only

    rig.readers.processes = {record(20, 5), record(21, 5, false), record(22, 5, false)};
    ProcessList::Result later = rig.pass(1);
    EXPECT_EQ(later.responsible.at(21), 20);
    EXPECT_EQ(rig.readers.calls["responsible"], 2);
}

TEST(ProcessList, ProcessesWithoutUsageFallBackToPsRowsForMemoryOnly)
{
    ListRig rig;
    rig.cores = 10;
    rig.rows[50] = {10, 4'000'000};
    rig.readers.processes = {record(50, 5, false), record(51, 5, false)};
    ProcessList::Result result = rig.pass();
    EXPECT_EQ(result.psFallbacks, 2);
    EXPECT_EQ(find(result, 50)->source, ProcessSample::Source::ps);
    // ps's CPU column is a lifetime average on Linux: it is never shown as the current rate.
    EXPECT_FALSE(find(result, 50)->cpuOfOneCore);
    EXPECT_FALSE(find(result, 50)->cpuShare);
    EXPECT_EQ(find(result, 50)->rssApprox, 4'000'000u);
    EXPECT_FALSE(find(result, 50)->footprint);
    EXPECT_FALSE(find(result, 51)->rssApprox); // no helper data, no ps row: no numbers
}

TEST(ProcessList, EachProcessIsMeasuredOverTheTimeBetweenItsOwnReadings)
{
    ListRig rig;
    rig.readTimes = true;
    csi_proc busy = record(10, 5, true, 0);
    busy.read_ns = 100 * second;
    rig.readers.processes = {busy};
    rig.pass();
    // The pass came two seconds later, but this process was read 2.5 s after its previous reading (a slow
    // pass); it used 2.5 s of CPU in that time: one full core, not 125 %.
    busy.cpu_ticks = 2 * second + second / 2;
    busy.read_ns = 102 * second + second / 2;
    rig.readers.processes = {busy};
    EXPECT_NEAR(*rig.pass(2).samples[0].cpuOfOneCore, 100, 1e-9);
}

TEST(ProcessList, AnotherUsersDiskWritesComeFromTheHelper)
{
    ListRig rig;
    csi_proc other = record(60, 7, true, second);
    other.uid = 0;
    other.has_io = false; // CPU and memory readable, disk bytes not
    rig.readers.processes = {other};
    rig.helper.before[60] = ProcessStatsWire{60, 7, 0, 0, 0, 0, 1000, -1};
    rig.helper.now[60] = ProcessStatsWire{60, 7, 0, 0, 0, 0, 6000, -1};
    rig.helper.beforeAt = 10 * second;
    rig.helper.nowAt = 15 * second;
    rig.pass();
    other.cpu_ticks += second;
    rig.readers.processes = {other};
    ProcessList::Result result = rig.pass(2);
    const ProcessSample& sample = result.samples[0];
    EXPECT_EQ(sample.source, ProcessSample::Source::libproc);
    EXPECT_EQ(result.psFallbacks, 0);
    EXPECT_NEAR(*sample.cpuOfOneCore, 50, 1e-9);
    EXPECT_NEAR(*sample.diskWriteBps, 1000, 1e-9);
    EXPECT_FALSE(sample.diskReadBps);
}

TEST(ProcessList, AProcessThatExecsAnotherProgramIsReadAgain)
{
    ListRig rig;
    rig.readers.paths[70] = "/usr/bin/nice";
    rig.readers.processes = {record(70, 5, true, 0, "nice")};
    EXPECT_EQ(rig.pass().samples[0].path, "/usr/bin/nice");
    rig.readers.paths[70] = "/usr/bin/python3.11";
    rig.readers.processes = {record(70, 5, true, 0, "nice")}; // same short name: nothing is read again
    EXPECT_EQ(rig.pass(2).samples[0].path, "/usr/bin/nice");
    rig.readers.processes = {record(70, 5, true, 0, "python3")};
    ProcessSample after = rig.pass(2).samples[0];
    EXPECT_EQ(after.path, "/usr/bin/python3.11");
    EXPECT_EQ(after.name, "python3.11");
    // Without a readable path the name still follows the program.
    rig.readers.processes = {record(71, 5, false, 0, "sh")};
    rig.pass(2);
    rig.readers.processes = {record(71, 5, false, 0, "yes")};
    EXPECT_EQ(rig.pass(2).samples[0].name, "yes");
}

// Tracks are kept in key order: new processes land between known ones (and below them once pids wrap), a pid
// comes back as another process, and a listing may come out of order; each process keeps its own track.
TEST(ProcessList, EachProcessKeepsItsOwnTrackWhereverItIsListed)
{
    ListRig rig;
    rig.readers.paths[10] = "/usr/bin/ten";
    rig.readers.paths[20] = "/usr/bin/twenty";
    rig.readers.paths[30] = "/usr/bin/thirty";
    rig.readers.processes = {record(10, 5, true, 1 * second, "ten"),
                             record(20, 5, true, 2 * second, "twenty"),
                             record(30, 5, true, 3 * second, "thirty")};
    rig.pass();

    rig.readers.paths[5] = "/usr/bin/five";
    rig.readers.paths[15] = "/usr/bin/fifteen";
    rig.readers.paths[30] = "/usr/bin/reborn";
    std::uint64_t now = rig.wallUsec(1);
    rig.readers.processes = {record(5, now, true, 0, "five"),     record(10, 5, true, 2 * second, "ten"),
                             record(15, now, true, 0, "fifteen"), record(20, 5, true, 4 * second, "twenty"),
                             record(30, now, true, 0, "reborn"),  record(35, now, true, 0, "thirty-five")};
    ProcessList::Result later = rig.pass(2);
    ASSERT_EQ(later.samples.size(), 6u);
    EXPECT_NEAR(*find(later, 10)->cpuOfOneCore, 50, 1e-9);
    EXPECT_NEAR(*find(later, 20)->cpuOfOneCore, 100, 1e-9);
    const std::pair<std::int32_t, const char*> named[] = {
        {5, "five"}, {10, "ten"}, {15, "fifteen"}, {20, "twenty"}, {30, "reborn"}, {35, "thirty-five"}};
    for (auto [pid, name] : named)
        EXPECT_EQ(find(later, pid)->name, name) << pid;
    EXPECT_EQ(find(later, 30)->path, "/usr/bin/reborn");

    // Out of order: each process is still found with its own baseline.
    rig.readers.processes = {record(20, 5, true, 5 * second, "twenty"),
                             record(35, now, true, 0, "thirty-five"), record(10, 5, true, 4 * second, "ten"),
                             record(5, now, true, second, "five")};
    ProcessList::Result third = rig.pass(2);
    EXPECT_NEAR(*find(third, 20)->cpuOfOneCore, 50, 1e-9);
    EXPECT_NEAR(*find(third, 10)->cpuOfOneCore, 100, 1e-9);
    EXPECT_NEAR(*find(third, 5)->cpuOfOneCore, 50, 1e-9);
    EXPECT_EQ(find(third, 35)->name, "thirty-five");
}

// A process can rename itself every pass, and a build ends thousands of processes: the texts they named are
// let go, so the pool holds only what the tracks still name.
TEST(ProcessList, TextsOfRenamedAndEndedProcessesAreLetGo)
{
    ListRig rig;
    rig.readers.paths[50] = "/usr/bin/steady-1.2";
    std::vector<csi_proc> all{record(50, 5, true, 0, "steady")};
    for (int pid = 100; pid < 400; ++pid)
        all.push_back(record(pid, 5, false, 0, ("job-" + std::to_string(pid)).c_str()));
    rig.readers.processes = all;
    rig.pass();
    for (int rename = 0; rename < 100; ++rename) {
        rig.readers.processes[1] = record(100, 5, false, 0, ("as-" + std::to_string(rename)).c_str());
        rig.pass(1);
    }
    // steady's path and name, its short name, and one name for each of the 300 others.
    EXPECT_EQ(rig.list.texts().size(), 3u + 300u);

    rig.readers.processes.resize(1);
    ProcessList::Result after = rig.pass(1);
    EXPECT_EQ(rig.list.texts().size(), 3u);
    EXPECT_EQ(after.samples[0].path, "/usr/bin/steady-1.2");
}

TEST(ProcessList, StaleTracksArePrunedOnlyBeyondSixtyFourSpare)
{
    for (auto [listedFirst, pruned] : {std::pair{164, false}, std::pair{165, true}}) {
        SCOPED_TRACE(listedFirst);
        ListRig rig;
        std::vector<csi_proc> all;
        for (int pid = 1; pid <= listedFirst; ++pid)
            all.push_back(record(pid, 5));
        rig.readers.processes = all;
        rig.pass();
        rig.readers.processes.resize(100);
        rig.pass(1);
        EXPECT_EQ(rig.list.tracks().size(), pruned ? 100u : static_cast<size_t>(listedFirst));
    }
}

TEST(ProcessList, AnEmptyListingIsAFailureNotAnIdleMachine)
{
    ListRig rig;
    ProcessList::Result result = rig.pass();
    EXPECT_TRUE(result.listingFailed);
    EXPECT_TRUE(result.samples.empty());
}

TEST(ProcessList, EveryProcessIsListedAndACutListingIsPartial)
{
    ListRig rig;
    for (int pid = 1; pid <= 9000; ++pid)
        rig.readers.processes.push_back(record(pid, 5));
    ProcessList::Result whole = rig.pass();
    EXPECT_EQ(whole.samples.size(), 9000u);
    EXPECT_FALSE(whole.partial);

    // A machine past the bound: the listing keeps what the process table chose, and says it was cut.
    rig.readers.processes.resize(csysinfo::ProcessBuffer::maximumRecords + 10, record(1, 5));
    ProcessList::Result cut = rig.pass();
    EXPECT_EQ(cut.samples.size(), static_cast<size_t>(csysinfo::ProcessBuffer::maximumRecords));
    EXPECT_TRUE(cut.partial);
}

} // namespace
} // namespace quorvel::testing
