// The sampling pass on scripted readers: reader cadences, helper batches and completeness, per-process
// traffic and ports, battery unplugging, and failed sources.
#include "SamplingTestSupport.hpp"

namespace quorvel::testing {
namespace {

constexpr std::uint64_t second = 1'000'000'000ull;

// Which cadence-bound readers ran in one pass: G gpu, T thread counts, H full heat, P ps, B battery, C cores.
std::string ran(FakeReaders& readers, const std::function<void()>& pass)
{
    std::map<std::string, int> before = readers.calls;
    pass();
    std::string out;
    for (auto [key, letter] : {std::pair{"gpu", 'G'},
                               {"threads", 'T'},
                               {"heat", 'H'},
                               {"ps", 'P'},
                               {"battery", 'B'},
                               {"cores", 'C'}})
        if (readers.calls[key] > before[key])
            out += letter;
    return out;
}

TEST(SamplerPass, CadencesWhileVisibleEveryTwoSeconds)
{
    SamplerRig rig;
    rig.readers->hidden = true;
    rig.readers->processes = {record(10, 5), record(20, 5, false)}; // the second needs ps
    std::vector<std::string> seen;
    for (int tick = 1; tick <= 12; ++tick)
        seen.push_back(ran(*rig.readers, [&] { rig.passAfter(tick == 1 ? 0 : 2); }));
    // GPU on odd ticks, threads on ticks 1, 6 and 11, heat and ps every 5 s, battery once a minute, cores
    // every visible pass.
    EXPECT_EQ(seen, (std::vector<std::string>{"GTHPBC", "C", "GC", "HPC", "GC", "TC", "GHPC", "C", "GC",
                                              "HPC", "GTC", "C"}));
    EXPECT_EQ(rig.readers->calls["thermal"], 8); // the thermal level on every pass without a full heat read
}

TEST(SamplerPass, CadencesWhileHiddenEveryFiveSeconds)
{
    SamplerRig rig;
    rig.sampler->setVisible(false);
    rig.queue->run();
    rig.readers->hidden = true;
    rig.readers->processes = {record(10, 5), record(20, 5, false)};
    std::vector<std::string> seen;
    for (int tick = 1; tick <= 13; ++tick)
        seen.push_back(ran(*rig.readers, [&] { rig.passAfter(tick == 1 ? 0 : 5); }));
    // No per-core loads; GPU and heat every 30 s; ps every 15 s; threads on ticks 1 and 13.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"GTHPB", "", "", "P", "", "", "GHP", "", "", "P", "", "", "GTHPB"}));
}

TEST(SamplerPass, PsRunsOnlyWhereProcessesAreHidden)
{
    SamplerRig open;
    open.readers->processes = {record(10, 5), record(20, 5, false)};
    for (int pass = 0; pass < 4; ++pass)
        open.passAfter(5);
    EXPECT_EQ(open.readers->calls["ps"], 0); // every process is read from /proc

    SamplerRig rig;
    rig.readers->hidden = true;
    rig.readers->processes = {record(10, 5)};
    rig.passAfter(0); // before any listing it is not known whether ps is needed
    rig.passAfter(5);
    rig.passAfter(5);
    EXPECT_EQ(rig.readers->calls["ps"], 1);
    rig.readers->processes.push_back(record(20, 5, false));
    rig.passAfter(5); // this listing finds a process without usage
    rig.passAfter(5);
    EXPECT_EQ(rig.readers->calls["ps"], 2);
}

TEST(SamplerPass, HelperBatchesGiveOtherUsersProcessesRatesOverTheBatchInterval)
{
    SamplerRig rig;
    int cores = std::max(rig.sampler->sampleNow().snapshot.system.coreCount, 1);
    rig.readers->processes = {record(10, 5), record(500, 77, false), record(501, 88, false),
                              record(502, 99, false)};
    ProcessStatsWire first{500, 77, 10 * second, 5'000'000, 0, 0, 1000, 3};
    ProcessStatsWire reused{501, 12345, 10 * second, 5'000'000, 0, 0, 0, 3}; // another start: pid reused
    ProcessStatsWire noThreads{502, 99, 0, 1'000'000, 0, 0, 0, -1};
    rig.sampler->setHelperStats({first, reused, noThreads});
    rig.queue->run();

    Sampler::Update one = rig.passAfter(1);
    const ProcessSample* p = rig.process(one, 500);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->source, ProcessSample::Source::helper);
    EXPECT_EQ(p->footprint, 5'000'000u);
    EXPECT_DOUBLE_EQ(*p->cpuSeconds, 10);
    EXPECT_FALSE(p->cpuOfOneCore); // one batch: no rates yet
    EXPECT_EQ(rig.process(one, 501)->source, ProcessSample::Source::ps);
    EXPECT_FALSE(rig.process(one, 502)->threads);

    // The next batch five seconds after the first, with 2.5 s more CPU; passes in between do not matter.
    rig.clock.advance(4);
    ProcessStatsWire later = first;
    later.cpuTicks += 2'500'000'000ull;
    later.diskWrite += 5000;
    rig.sampler->setHelperStats({later, noThreads});
    rig.queue->run();
    Sampler::Update two = rig.passAfter(1);
    p = rig.process(two, 500);
    ASSERT_TRUE(p->cpuOfOneCore);
    EXPECT_NEAR(*p->cpuOfOneCore, 50, 1e-6);
    EXPECT_NEAR(*p->cpuShare, 50.0 / cores, 1e-6);
    EXPECT_NEAR(*p->diskWriteBps, 1000, 1e-6);
    EXPECT_FALSE(p->peakFootprint);
    EXPECT_FALSE(p->watts);
}

TEST(SamplerPass, TheLaterRecordOfADuplicatedHelperPidWins)
{
    SamplerRig rig;
    rig.readers->processes = {record(500, 77, false)};
    rig.sampler->setHelperStats({ProcessStatsWire{500, 77, 0, 1'000'000, 0, 0, 0, 2},
                                 ProcessStatsWire{500, 77, 0, 2'000'000, 0, 0, 0, 2}});
    rig.queue->run();
    EXPECT_EQ(rig.process(rig.passAfter(1), 500)->footprint, 2'000'000u);
}

TEST(SamplerPass, AnEmptyHelperBatchBringsThePsFallbackBack)
{
    SamplerRig rig;
    rig.readers->hidden = true;
    rig.readers->processes = {record(500, 77, false)};
    rig.sampler->setHelperStats({ProcessStatsWire{500, 77, 0, 1'000'000, 0, 0, 0, 2}});
    rig.queue->run();
    rig.passAfter(0);
    EXPECT_EQ(rig.readers->calls["ps"], 0); // helper data present: no ps runs
    rig.sampler->setHelperStats({});
    rig.queue->run();
    Sampler::Update update = rig.passAfter(10);
    EXPECT_EQ(rig.readers->calls["ps"], 1);
    EXPECT_EQ(rig.process(update, 500)->source, ProcessSample::Source::ps);
}

TEST(SamplerPass, CompletenessFromPsFallbacksAndHelperData)
{
    struct Case {
        const char* name;
        int others; // processes of other users without helper records
        bool helper;
        Completeness expected;
        bool hidden = false; // /proc hides other users' processes
    };
    for (const Case& c : {Case{"all read", 0, false, Completeness::full},
                          Case{"one fallback, no helper", 1, false, Completeness::ownProcessesOnly},
                          Case{"3 of 100 with helper", 3, true, Completeness::full},
                          Case{"6 of 100 with helper", 6, true, Completeness::ownProcessesOnly},
                          Case{"others hidden", 0, false, Completeness::ownProcessesOnly, true}}) {
        SCOPED_TRACE(c.name);
        SamplerRig rig;
        rig.readers->hidden = c.hidden;
        for (int pid = 1; pid <= 100; ++pid)
            rig.readers->processes.push_back(record(pid, 5, pid > c.others));
        if (c.helper) {
            rig.sampler->setHelperStats({ProcessStatsWire{9999, 1, 0, 0, 0, 0, 0, 1}});
            rig.queue->run();
        }
        EXPECT_EQ(rig.passAfter(1).snapshot.completeness, c.expected);
    }
}

TEST(SamplerPass, AFailedListingSaysSoAndIsNotReadAsACalmMachine)
{
    SamplerRig rig;
    Sampler::Update update = rig.passAfter(0);
    EXPECT_EQ(update.snapshot.completeness, Completeness::listingFailed);
    EXPECT_EQ(update.snapshot.processCount, 0);
    EXPECT_EQ(update.verdict.detail.find("nothing is working hard"), std::string::npos)
        << update.verdict.detail;
}

TEST(SamplerPass, FailedCpuAndMemoryReadsAreMarkedAsFill)
{
    SamplerRig rig;
    rig.readers->processes = {record(10, 5)};
    rig.readers->cpuSample.reset();
    rig.readers->memorySample.reset();
    Sampler::Update update = rig.passAfter(0);
    EXPECT_TRUE(update.snapshot.system.cpuReadFailed);
    EXPECT_TRUE(update.snapshot.system.memoryReadFailed);
    EXPECT_EQ(update.verdict.detail.find("plenty of memory"), std::string::npos) << update.verdict.detail;
}

TEST(SamplerPass, TrafficRatesOnlyWhileDetailIsOnVisibleAndTheToolAllowed)
{
    SamplerRig rig;
    rig.readers->processes = {record(10, 5), record(11, 5)};
    rig.readers->traffic[10] = {100, 50};
    EXPECT_FALSE(rig.process(rig.passAfter(0), 10)->netInBps);

    rig.sampler->setNetworkDetail(true);
    rig.queue->run();
    EXPECT_EQ(rig.readers->calls["traffic"], 1); // a run starts at once
    Sampler::Update on = rig.passAfter(1);
    EXPECT_EQ(rig.process(on, 10)->netInBps, 100);
    EXPECT_EQ(rig.process(on, 11)->netOutBps, 0); // measured, and quiet
    EXPECT_EQ(on.snapshot.ports.size(), 1u);      // ports are scanned with traffic

    // The tool switched off for the run: its last rates are not shown as current.
    rig.flags.turnOffForSession(FeatureFlag::nettop, "test");
    EXPECT_FALSE(rig.process(rig.passAfter(1), 10)->netInBps);
    rig.flags.resetSession();

    rig.sampler->setNetworkDetail(false);
    rig.queue->run();
    Sampler::Update off = rig.passAfter(1);
    EXPECT_FALSE(rig.process(off, 10)->netInBps);
    EXPECT_TRUE(off.snapshot.ports.empty());
    EXPECT_EQ(rig.readers->calls["resetTraffic"], 1);
}

TEST(SamplerPass, TrafficRatesStayWhileAnyScreenStillWantsThem)
{
    SamplerRig rig;
    rig.readers->processes = {record(10, 5)};
    rig.readers->traffic[10] = {100, 50};
    // Switching screens: the new one asks before the old one lets go.
    rig.sampler->setNetworkDetail(true);
    rig.sampler->setNetworkDetail(true);
    rig.sampler->setNetworkDetail(false);
    rig.queue->run();
    EXPECT_EQ(rig.process(rig.passAfter(1), 10)->netInBps, 100);
    EXPECT_EQ(rig.readers->calls["resetTraffic"], 0);
    rig.sampler->setNetworkDetail(false);
    rig.queue->run();
    EXPECT_FALSE(rig.process(rig.passAfter(1), 10)->netInBps);
    EXPECT_EQ(rig.readers->calls["resetTraffic"], 1);
}

TEST(SamplerPass, PortsWantedScanEveryTenSecondsAndStayWhileDetailIsOn)
{
    SamplerRig rig;
    rig.readers->processes = {record(10, 5)};
    rig.sampler->setPortsWanted(true);
    rig.queue->run();
    EXPECT_EQ(rig.passAfter(0).snapshot.ports.size(), 1u);
    rig.passAfter(5);
    EXPECT_EQ(rig.readers->calls["ports"], 1);
    rig.passAfter(5);
    EXPECT_EQ(rig.readers->calls["ports"], 2);

    rig.sampler->setNetworkDetail(true);
    rig.sampler->setPortsWanted(false); // detail still on: ports stay and go on being refreshed
    rig.queue->run();
    EXPECT_EQ(rig.passAfter(1).snapshot.ports.size(), 1u);
    EXPECT_EQ(rig.readers->calls["ports"], 3); // asking again scans at the next pass

    rig.sampler->setNetworkDetail(false);
    rig.queue->run();
    EXPECT_TRUE(rig.passAfter(1).snapshot.ports.empty());

    // Wanted by a screen: the traffic switch going off neither clears them nor stops the scans.
    rig.sampler->setPortsWanted(true);
    rig.sampler->setNetworkDetail(true);
    rig.queue->run();
    rig.passAfter(1);
    rig.sampler->setNetworkDetail(false);
    rig.queue->run();
    int scans = rig.readers->calls["ports"];
    EXPECT_EQ(rig.passAfter(1).snapshot.ports.size(), 1u);
    EXPECT_EQ(rig.passAfter(10).snapshot.ports.size(), 1u);
    EXPECT_EQ(rig.readers->calls["ports"], scans + 1);
}

TEST(SamplerPass, AMachineWithoutHeatSourcesMakesNoClaimAboutHeat)
{
    SamplerRig rig;
    rig.readers->processes = {record(10, 5)};
    rig.readers->heatSource = false;
    Sampler::Update update = rig.passAfter(0);
    EXPECT_TRUE(update.snapshot.system.heatReadFailed);
    EXPECT_EQ(update.verdict.detail.find("hot"), std::string::npos) << update.verdict.detail;
    EXPECT_EQ(update.verdict.detail.find("cool"), std::string::npos) << update.verdict.detail;
    rig.readers->heatSource = true;
    EXPECT_FALSE(rig.passAfter(5).snapshot.system.heatReadFailed);
}

TEST(SamplerPass, UnpluggingIsCarriedAcrossBatteryReadings)
{
    BatterySample mains;
    mains.percent = 90;
    BatterySample battery = mains;
    battery.onBattery = true;

    SamplerRig rig;
    rig.readers->processes = {record(10, 5)};
    rig.readers->batterySample = mains;
    rig.passAfter(0);
    rig.readers->batterySample = battery;
    double unplugged = rig.clock.now() + 60;
    std::optional<BatterySample> first = rig.passAfter(60).snapshot.system.battery;
    ASSERT_TRUE(first && first->unpluggedAt);
    EXPECT_DOUBLE_EQ(*first->unpluggedAt, unplugged);
    EXPECT_EQ(first->percentAtUnplug, 90);
    EXPECT_TRUE(first->sawUnplug);

    rig.readers->batterySample->percent = 80;
    std::optional<BatterySample> next = rig.passAfter(60).snapshot.system.battery;
    EXPECT_DOUBLE_EQ(*next->unpluggedAt, unplugged);
    EXPECT_EQ(next->percentAtUnplug, 90);

    rig.readers->batterySample = mains;
    rig.passAfter(60);
    rig.readers->batterySample = battery;
    Sampler::Update replugged = rig.passAfter(60); // on battery again: a new stretch
    EXPECT_DOUBLE_EQ(*replugged.snapshot.system.battery->unpluggedAt, rig.clock.now());

    SamplerRig startedOnBattery;
    startedOnBattery.readers->batterySample = battery;
    EXPECT_FALSE(startedOnBattery.passAfter(0).snapshot.system.battery->sawUnplug);
}

TEST(SamplerPass, SnapshotCarriesTimesCountsAndTheTimeline)
{
    SamplerRig rig;
    rig.readers->processes = {record(10, 5), record(11, 5)};
    Sampler::Update update = rig.passAfter(0);
    EXPECT_DOUBLE_EQ(update.snapshot.uptime, rig.clock.uptime());
    EXPECT_DOUBLE_EQ(update.snapshot.at, rig.clock.now());
    EXPECT_EQ(update.snapshot.processCount, 2);
    EXPECT_DOUBLE_EQ(update.snapshot.system.cpu.total, 5);
    EXPECT_EQ(update.snapshot.system.cpu.perCore, (std::vector<double>{10, 20}));
    ASSERT_EQ(update.timeline.recent().size(), 1u);
    EXPECT_DOUBLE_EQ(update.timeline.recent()[0].cpu, 5);
}

} // namespace
} // namespace quorvel::testing
