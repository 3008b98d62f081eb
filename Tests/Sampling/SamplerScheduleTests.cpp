// The sampler's schedule on a queue run by hand: periods, leeway, the first passes, visibility, and the
// battery and thermal rules.
#include "SamplingTestSupport.hpp"

namespace quorvel::testing {
namespace {

using Schedule = ManualQueue::Schedule;

TEST(SamplerSchedule, HiddenBeforeStartGivesTheHiddenFirstPeriodAndTwoPassesAtStart)
{
    // SamplerRig starts with visible default options, a callback that appends to updates, and a
    // queue that runs nothing until told to. Each check below therefore sees only the work
    // released just before it.
    SamplerRig rig;
    rig.sampler->setVisible(false);
    rig.sampler->start();
    rig.queue->run();

    ASSERT_TRUE(rig.queue->armed());
    // The period and first delay are 5 and the leeway is a tenth of that, 0.5. Schedule compares
    // its doubles exactly, so the sampler's arithmetic has to give these very values.
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{5, 5, 0.5}));
    EXPECT_EQ(rig.updates.size(), 1u); // the pass at once
    ASSERT_EQ(rig.queue->delayed.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.queue->delayed[0].first, 1.0);
    // runDelayed ignores the recorded wait and leaves the clock alone. The wait itself is checked
    // above, and here only what the work does.
    rig.queue->runDelayed();
    EXPECT_EQ(rig.updates.size(), 2u); // the pass a second later
    rig.queue->fire();
    EXPECT_EQ(rig.updates.size(), 3u);
}

TEST(SamplerSchedule, SecondPassIsDueASecondAfterTheFirstBeganAndHalfASecondAfterASlowOneEnded)
{
    // The wait is the larger of what is left of one second and half a second. A pass of 0.25
    // leaves 0.75. One of 0.8 leaves only 0.2, so 0.5 applies, and 0.5 is the point where both
    // rules agree.
    struct Case {
        double firstPass;
        double wait;
    };
    for (Case c : {Case{0, 1.0}, Case{0.25, 0.75}, Case{0.5, 0.5}, Case{0.8, 0.5}, Case{3, 0.5}}) {
        SCOPED_TRACE(c.firstPass);
        SamplerRig rig;
        // Read before start(), because the pass moves the clock forward through onList and its
        // beginning could not be recovered afterwards.
        double began = rig.clock.uptime();
        // The pass takes `firstPass` seconds of the clock while it lists the processes.
        rig.readers->onList = [&] { rig.clock.advance(c.firstPass); };
        rig.sampler->start();
        rig.queue->run();

        ASSERT_EQ(rig.queue->delayed.size(), 1u);
        EXPECT_DOUBLE_EQ(rig.queue->delayed[0].first, c.wait);
        // The wait counts from the end of the pass, where the clock stands now. For 0.8 the second
        // pass is due at began + 0.8 + 0.5 = began + 1.3.
        double due = rig.clock.uptime() + rig.queue->delayed[0].first;
        EXPECT_DOUBLE_EQ(due, began + std::max(1.0, c.firstPass + 0.5));
        rig.queue->runDelayed();
        EXPECT_EQ(rig.updates.size(), 2u);
    }
}

TEST(SamplerSchedule, StartWhileVisibleUsesTheVisiblePeriodWithATenthAsLeeway)
{
    Sampler::Options options;
    options.visibleInterval = 2.5;
    SamplerRig rig(options);
    rig.sampler->start();
    rig.queue->run();
    // A tenth of 2.5 is 0.25, so the leeway follows the chosen interval and is not a constant.
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{2.5, 2.5, 0.25}));
}

TEST(SamplerSchedule, ASecondStartNeitherReschedulesNorSamples)
{
    SamplerRig rig;
    rig.sampler->start();
    rig.queue->run();
    // The queue keeps every timer it made, cancelled ones included, until shutdown. An equal size
    // later therefore proves that no replacement was made in between.
    size_t timers = rig.queue->timers.size();
    rig.sampler->start();
    rig.queue->run();
    EXPECT_EQ(rig.queue->timers.size(), timers);
    EXPECT_EQ(rig.updates.size(), 1u);
    // The one entry is the second pass of the first start(), which is still waiting because
    // runDelayed is not called here. A second start() that scheduled again would make it two.
    EXPECT_EQ(rig.queue->delayed.size(), 1u);
}

TEST(SamplerSchedule, BecomingVisibleSamplesAtOnceAndReschedulesWithTheVisiblePeriod)
{
    SamplerRig rig;
    rig.sampler->setVisible(false);
    rig.sampler->start();
    rig.queue->run();
    // One update so far: the pass at start. The delayed pass stays in the queue for the whole
    // test, so it cannot be mistaken for the pass that becoming visible causes.
    size_t before = rig.updates.size();

    rig.sampler->setVisible(true);
    rig.queue->run();
    EXPECT_EQ(rig.updates.size(), before + 1);
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{2, 2, 0.2}));

    // The same again does nothing; becoming hidden reschedules without a pass.
    size_t timers = rig.queue->timers.size();
    rig.sampler->setVisible(true);
    rig.queue->run();
    EXPECT_EQ(rig.queue->timers.size(), timers);
    rig.sampler->setVisible(false);
    rig.queue->run();
    EXPECT_EQ(rig.updates.size(), before + 1);
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{5, 5, 0.5}));
}

TEST(SamplerSchedule, VisibilityBeforeStartOnlyRemembers)
{
    SamplerRig rig;
    rig.sampler->setVisible(false);
    rig.sampler->setVisible(true); // becoming visible without a timer still samples once
    rig.queue->run();
    EXPECT_TRUE(rig.queue->timers.empty());
    // The single update belongs to setVisible(true). Hiding first gave none, and no timer exists
    // because start() was not called.
    EXPECT_EQ(rig.updates.size(), 1u);
}

TEST(SamplerSchedule, BatteryAndHeatLengthenTheHiddenPeriodAfterThePassThatSawThem)
{
    // Battery power alone, or a thermal level of serious or critical alone, doubles the period
    // from 5 to 10. Fair heat leaves it at 5.
    struct Case {
        const char* name;
        bool onBattery;
        ThermalLevel thermal;
        double period;
    };
    for (const Case& c :
         {Case{"mains, nominal", false, ThermalLevel::nominal, 5},
          Case{"on battery", true, ThermalLevel::nominal, 10}, Case{"fair", false, ThermalLevel::fair, 5},
          Case{"serious", false, ThermalLevel::serious, 10},
          Case{"critical", false, ThermalLevel::critical, 10}}) {
        SCOPED_TRACE(c.name);
        SamplerRig rig;
        rig.sampler->setVisible(false);
        rig.sampler->start();
        // runDelayed ends with run(), so work waiting in ready is done here too. The passes so far
        // saw no battery and a nominal level, which gives the plain 5 checked next.
        rig.queue->runDelayed();
        ASSERT_EQ(rig.queue->armed()->schedule, (Schedule{5, 5, 0.5}));

        // The readings change only after the first schedule is in place, so the new period can
        // come only from the pass that fire() triggers.
        BatterySample battery;
        battery.percent = 80;
        battery.onBattery = c.onBattery;
        rig.readers->batterySample = battery;
        rig.readers->thermalLevel = c.thermal;
        rig.clock.advance(60); // battery is read once a minute; the thermal level every pass
        size_t delivered = rig.updates.size();
        rig.queue->fire();
        EXPECT_EQ(rig.updates.size(), delivered + 1); // the update comes first, then the new period
        // armed() is asked again after the pass, since the timer may have been replaced. For
        // "serious" the expected schedule is 10, 10 and a leeway of 1.
        EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{c.period, c.period, c.period / 10}));
    }
}

TEST(SamplerSchedule, BatteryDoesNotLengthenTheVisiblePeriod)
{
    SamplerRig rig;
    BatterySample battery;
    // Set before start(), so the very first battery reading already reports it and the period
    // still stays at 2.
    battery.onBattery = true;
    rig.readers->batterySample = battery;
    rig.sampler->start();
    rig.queue->runDelayed();
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{2, 2, 0.2}));
}

TEST(SamplerSchedule, VisibleIntervalHasAFloorOfOneSecondAndWaitsForVisibility)
{
    SamplerRig rig;
    rig.sampler->setVisible(false);
    rig.sampler->start();
    rig.queue->run();
    // Counted after the start pass, so the check below catches a pass caused by the interval
    // change alone.
    size_t passes = rig.updates.size();

    rig.sampler->setVisibleInterval(10); // hidden: rescheduled, same period, no pass
    rig.queue->run();
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{5, 5, 0.5}));
    EXPECT_EQ(rig.updates.size(), passes);

    // The floor shows only once the window is visible: 0.2 is raised to 1, and the leeway is a
    // tenth of the raised value, 0.1.
    rig.sampler->setVisibleInterval(0.2);
    rig.sampler->setVisible(true);
    rig.queue->run();
    EXPECT_EQ(rig.queue->armed()->schedule, (Schedule{1, 1, 0.1}));
}

TEST(SamplerSchedule, StopCancelsTheTimerDeliversNothingMoreAndALaterStartContinuesTheSameState)
{
    SamplerRig rig;
    rig.sampler->start();
    rig.queue->run();
    rig.sampler->stop();
    rig.queue->run();
    // The cancelled timer is still in the queue's list, but armed() skips it.
    EXPECT_FALSE(rig.queue->armed());
    // Nothing is delivered after stop: neither the delayed second pass of start() nor a pass on becoming
    // visible.
    rig.queue->runDelayed();
    rig.sampler->setVisible(false);
    rig.sampler->setVisible(true);
    rig.queue->run();
    EXPECT_EQ(rig.updates.size(), 1u);

    // Starting again, with the callback set again, continues the same state (two passes ran since).
    rig.sampler->setOnUpdate([&](const Sampler::Update& update) { rig.updates.push_back(update); });
    rig.sampler->start();
    rig.queue->run();
    EXPECT_TRUE(rig.queue->armed());
    // One update from the first start and one from this one. The passes between them had no
    // callback to reach.
    EXPECT_EQ(rig.updates.size(), 2u);
    // Four passes are in the timeline: the first start, its delayed second pass, the one on
    // becoming visible, and this start. The undelivered ones were still recorded.
    EXPECT_EQ(rig.updates.back().timeline.recent().size(), 4u);
}

TEST(SamplerSchedule, SampleNowReturnsTheUpdateWithoutTheCallbackAndCountsWork)
{
    SamplerRig rig;
    // Each listing adds 0.25 s to the fake thread CPU time, so the two calls below add up to 0.5 s
    // of work.
    rig.readers->onList = [&] { rig.clock.setThreadCPU(rig.clock.threadCPU() + 0.25); };
    Sampler::Update update = rig.sampler->sampleNow();
    rig.sampler->sampleNow();
    EXPECT_TRUE(rig.updates.empty());
    // The update of the first call still holds one pass although a second has run since, so it
    // does not follow the sampler's later state.
    EXPECT_EQ(update.timeline.recent().size(), 1u);
    EXPECT_DOUBLE_EQ(rig.sampler->workSeconds(), 0.5);
}

} // namespace
} // namespace quorvel::testing
