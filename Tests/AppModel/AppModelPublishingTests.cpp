/*
 * Drives a model through ModelHarness by delivering sampler updates and moving a fake clock, then
 * checks what becomes public and when. An update is kept as the latest and its health state
 * reported even while nothing is visible, but the snapshot, verdict, history tick, verdict file
 * and widgets move only while a window or popover is showing. Order matters within a publish: the
 * one that first sets hasData writes no file and renders no widgets, so those effects need a
 * further update. The event log is kept apart from visibility and is trimmed only when events are
 * added.
 */
#include "ModelHarness.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::row;
using testing::updateAt;

// Fields other than state and headline keep their defaults, so a test that needs events appends
// them to the returned verdict.
Verdict saying(std::string headline, HealthState state = HealthState::allGood)
{
    Verdict verdict;
    verdict.state = state;
    verdict.headline = std::move(headline);
    return verdict;
}

TEST(AppModelPublishing, HiddenModelPublishesNothing)
{
    ModelHarness harness;
    harness.settings.set("onboarded", true);
    AppModel& model = harness.build();
    std::vector<HealthState> lights;
    model.onStateChange = [&](HealthState state) { lights.push_back(state); };

    harness.clock.advance(10);
    // A row at 30 % ten seconds after start would count as data if anything were visible, so the
    // checks below that find nothing published can only be explained by the model being hidden.
    harness.deliver(updateAt(harness.clock, {row("a", "A", 30)}, saying("Busy", HealthState::needsLook)));

    EXPECT_TRUE(model.latest());
    EXPECT_EQ(lights, std::vector<HealthState>{HealthState::needsLook});
    EXPECT_TRUE(model.snapshot().apps.empty());
    // The published verdict is still the starting one although latest() already holds "Busy".
    EXPECT_EQ(model.verdict().headline, Verdict::starting().headline);
    EXPECT_FALSE(model.hasData());
    EXPECT_EQ(model.historyTick(), 0);
    EXPECT_FALSE(std::filesystem::exists(model.verdictFile()));
    EXPECT_EQ(harness.widgets.updates, 0);
}

// Updates arrive at 0, 3, 4, 6, 8 and 10 seconds after start. The one at 4 sets hasData, the one
// at 6 writes the file, the one at 8 leaves it alone and the one at 10 rewrites it.
TEST(AppModelPublishing, VisibleModelWritesTheVerdictOncePerChange)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    model.setWindowVisible(true);
    EXPECT_EQ(harness.sampler->visibility.back(), true);

    // All apps idle right after start: no data yet, so nothing is written.
    harness.deliver(updateAt(harness.clock, {row("a", "A", 0)}, saying("Calm")));
    EXPECT_FALSE(model.hasData());
    // Exactly 3 seconds after start is not yet more than 3.
    harness.clock.advance(3);
    harness.deliver(updateAt(harness.clock, {row("a", "A", 0)}, saying("Calm")));
    EXPECT_FALSE(model.hasData());
    // More than 3 seconds after start the next publish counts as data, but writes only on the one after.
    harness.clock.advance(1);
    harness.deliver(updateAt(harness.clock, {row("a", "A", 0)}, saying("Calm")));
    EXPECT_TRUE(model.hasData());
    EXPECT_FALSE(std::filesystem::exists(model.verdictFile()));

    harness.clock.advance(2);
    harness.deliver(updateAt(harness.clock, {row("a", "A", 0)}, saying("Calm")));
    // The predicate accepts every number it is given, so it can never be the reason that a read
    // comes back empty.
    auto written = SharedVerdict::read(model.verdictFile(), [](std::int32_t) { return true; });
    ASSERT_TRUE(written);
    EXPECT_EQ(written->headline, "Calm");
    // Kept as evidence: a rewrite at the next publish would carry a later time, even with the same
    // headline.
    double firstAt = written->at;

    // Only the time moved: not rewritten.
    harness.clock.advance(2);
    harness.deliver(updateAt(harness.clock, {row("a", "A", 0)}, saying("Calm")));
    EXPECT_EQ(SharedVerdict::read(model.verdictFile(), [](std::int32_t) { return true; })->at, firstAt);

    harness.clock.advance(2);
    // State and headline both differ from what was written, so this publish replaces the file at
    // once.
    harness.deliver(updateAt(harness.clock, {row("a", "A", 40)}, saying("Busy", HealthState::needsLook)));
    written = SharedVerdict::read(model.verdictFile(), [](std::int32_t) { return true; });
    EXPECT_EQ(written->headline, "Busy");
    EXPECT_EQ(model.verdict().headline, "Busy");
    EXPECT_EQ(model.snapshot().apps.size(), 1u);
}

TEST(AppModelPublishing, BusyAppMeansDataAtOnce)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    model.setPopoverVisible(true);
    // No time has passed since start. A share of 0.5 is enough, because the wait of more than 3
    // seconds applies only while all rows are idle.
    harness.deliver(updateAt(harness.clock, {row("a", "A", 0.5)}));
    EXPECT_TRUE(model.hasData());
}

TEST(AppModelPublishing, BecomingVisiblePublishesTheLatestUpdate)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    harness.deliver(updateAt(harness.clock, {row("a", "A", 5)}, saying("Hidden news")));
    // Without this check the test would also pass if the hidden delivery had already published the
    // verdict.
    EXPECT_NE(model.verdict().headline, "Hidden news");
    // No new delivery follows; the switch to visible itself publishes the update that was kept.
    model.setWindowVisible(true);
    EXPECT_EQ(model.verdict().headline, "Hidden news");
}

TEST(AppModelPublishing, HistoryTickCountsWallClockMinutes)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    model.setWindowVisible(true);
    // Taken after the window opens, since that may already have moved the count. The test relies
    // on differences only.
    int first = model.historyTick();
    harness.deliver(updateAt(harness.clock));
    EXPECT_EQ(model.historyTick(), first);
    harness.clock.advance(60);
    harness.deliver(updateAt(harness.clock));
    EXPECT_EQ(model.historyTick(), first + 1);
    // A clock set back across a minute boundary is a change of minute too.
    harness.clock.setNow(harness.clock.now() - 120);
    // From 60 seconds after the baseline the clock went to 60 seconds before it. The tick still
    // rises by one, so it counts changes of minute and never runs backwards with the clock.
    harness.deliver(updateAt(harness.clock));
    EXPECT_EQ(model.historyTick(), first + 2);
}

// The same key is given once as a stored setting and once as a launch argument. Only the argument
// may cause a render, so a leftover setting can't make every later start write files.
TEST(AppModelPublishing, RendersWidgetsOnceOnlyFromTheCommandLine)
{
    ModelHarness stored;
    stored.settings.set("qv.renderWidgets", stored.folder.path("out"));
    AppModel& quiet = stored.build();
    quiet.setWindowVisible(true);
    // Four publishes would not help either: three are already more than the two that the argument
    // needs below.
    for (int i = 0; i < 3; ++i) {
        stored.clock.advance(5);
        stored.deliver(updateAt(stored.clock, {row("a", "A", 5)}));
    }
    EXPECT_TRUE(stored.widgets.renders.empty());

    ModelHarness argued({"-qv.renderWidgets", "/tmp/widgets-out"});
    AppModel& model = argued.build();
    model.setWindowVisible(true);
    argued.deliver(updateAt(argued.clock, {row("a", "A", 5)}));
    EXPECT_TRUE(argued.widgets.renders.empty()); // the publish that set hasData
    // The first of these three renders and the other two show that it isn't repeated. The clock
    // stands still, so the count depends on publishes and not on time.
    for (int i = 0; i < 3; ++i)
        argued.deliver(updateAt(argued.clock, {row("a", "A", 5)}));
    EXPECT_EQ(argued.widgets.renders, std::vector<std::filesystem::path>{"/tmp/widgets-out"});
}

TEST(AppModelPublishing, TrimsEventsToTodayAndSixty)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    model.setWindowVisible(true);
    // 1,800,000,000 is 08:00 UTC; the harness calendar is UTC.
    double midnight = 1'800'000'000 - 8 * 3600;
    Verdict many = saying("Busy");
    // Ten seconds before midnight, so it is dropped and 59 of the 60 events remain.
    many.events.push_back(VerdictEvent::make(midnight - 10, VerdictEvent::Kind::started, {}, {}, "yesterday", ""));
    for (int i = 0; i < 59; ++i)
        many.events.push_back(
            VerdictEvent::make(midnight + i, VerdictEvent::Kind::started, {}, {}, "e" + std::to_string(i), ""));
    harness.deliver(updateAt(harness.clock, {}, many));
    EXPECT_EQ(model.events().size(), 59u);

    // These events are added to the ones kept, not put in their place: 59 + 3 = 62, so the two
    // oldest, e0 and e1, go and e2 becomes the front.
    Verdict three = saying("Busy");
    for (int i = 0; i < 3; ++i)
        three.events.push_back(
            VerdictEvent::make(midnight + 100 + i, VerdictEvent::Kind::ended, {}, {}, "n" + std::to_string(i), ""));
    harness.deliver(updateAt(harness.clock, {}, three));
    ASSERT_EQ(model.events().size(), 60u);
    EXPECT_EQ(model.events().front().title, "e2");
    EXPECT_EQ(model.events().back().title, "n2");
}

// An event logged at 23:59 is still listed at 00:01 until another event arrives. Neither the
// passing of midnight, nor an update without events, nor a publish removes it.
TEST(AppModelPublishing, EventsOfYesterdayGoAtTheNextTrimNotAtMidnight)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    double midnight = 1'800'000'000 - 8 * 3600 + 86400;
    harness.clock.setNow(midnight - 60);
    model.logEvent("You quit Firefox", "", std::nullopt);
    ASSERT_EQ(model.events().size(), 1u);
    // The missing group passed to logEvent stays missing; it isn't replaced by an empty id.
    EXPECT_FALSE(model.events().front().groupID);

    harness.clock.setNow(midnight + 60);
    harness.deliver(updateAt(harness.clock)); // no events: no trim
    model.setWindowVisible(true);
    EXPECT_EQ(model.events().size(), 1u);
    model.logEvent("You paused make", "", std::nullopt);
    ASSERT_EQ(model.events().size(), 1u);
    EXPECT_EQ(model.events().front().title, "You paused make");
}

} // namespace
} // namespace quorvel
