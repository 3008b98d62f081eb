// The per-minute timeline: minute means, the twelve largest shares, capacities, climbs and quiet stretches.
#include "QuorvelCore/Sampling/Timeline.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// Stands in for the local calendar so results do not depend on the machine's zone: t0 + 61 gives
// t0 + 60.
const Timeline::MinuteStart utcMinute = [](double at) {
    return std::optional<double>(std::floor(at / 60) * 60);
};
// The remainder is taken on integers before the conversion to double. It is 0 here, so t0 is
// 1,800,000,000 itself.
constexpr double t0 = 1'800'000'000 - 1'800'000'000 % 60; // a minute boundary

Snapshot pass(double at, double cpu, std::vector<std::pair<std::string, double>> shares = {})
{
    Snapshot snapshot;
    snapshot.at = at;
    snapshot.uptime = at - t0;
    snapshot.system.cpu.total = cpu;
    for (auto& [id, share] : shares) {
        AppGroup group;
        group.id = id;
        group.cpuShare = share;
        snapshot.apps.push_back(group);
    }
    return snapshot;
}

// One pass per minute with a total and the share of group "g".
Timeline minutes(const std::vector<std::pair<double, double>>& totalsAndShares)
{
    Timeline timeline;
    double at = t0;
    // Each pass closes the minute before it, and nothing closes the last one. Three pairs give two
    // closed minutes and one partial bar.
    for (auto [total, share] : totalsAndShares) {
        timeline.record(pass(at, total, {{"g", share}}), utcMinute);
        at += 60;
    }
    return timeline;
}

TEST(Timeline, AClosedMinuteAveragesItsPassesCountingSmallSharesAsZero)
{
    Timeline timeline;
    timeline.record(pass(t0 + 1, 10, {{"g", 6}}), utcMinute);
    timeline.record(pass(t0 + 20, 20, {{"g", 0.4}}), utcMinute);
    timeline.record(pass(t0 + 40, 30, {{"g", 9}}), utcMinute);
    // No pass of a later minute has come yet, so nothing is closed; the running minute shows only
    // as the last, incomplete bar.
    ASSERT_TRUE(timeline.minutes().empty());
    EXPECT_FALSE(timeline.bars().back().isComplete);

    // The first pass of the next minute closes the one before. Its total is (10 + 20 + 30) / 3 =
    // 20. The share of 0.4 counts as 0 but its pass still divides, so "g" gets (6 + 0 + 9) / 3 =
    // 5.
    timeline.record(pass(t0 + 61, 0), utcMinute);
    ASSERT_EQ(timeline.minutes().size(), 1u);
    const Timeline::Minute& minute = timeline.minutes()[0];
    EXPECT_DOUBLE_EQ(minute.start, t0);
    EXPECT_DOUBLE_EQ(minute.total, 20);
    EXPECT_DOUBLE_EQ(minute.shares.at("g"), 5);
    EXPECT_TRUE(minute.isComplete);
}

TEST(Timeline, ClosedMinutesKeepTwelveSharesWhileThePartialBarShowsAll)
{
    Timeline timeline;
    std::vector<std::pair<std::string, double>> shares;
    // Shares 1 to 13, one more than a closed minute keeps, so exactly "g1" has to go.
    for (int i = 1; i <= 13; ++i)
        shares.emplace_back("g" + std::to_string(i), i);
    timeline.record(pass(t0, 50, shares), utcMinute);
    EXPECT_EQ(timeline.bars().back().shares.size(), 13u);
    timeline.record(pass(t0 + 60, 50), utcMinute);
    EXPECT_EQ(timeline.minutes()[0].shares.size(), 12u);
    EXPECT_EQ(timeline.minutes()[0].shares.count("g1"), 0u); // the smallest goes
}

TEST(Timeline, KeepsThirtyMinutesAndTheLast120Passes)
{
    Timeline timeline;
    for (int i = 0; i < 32; ++i)
        timeline.record(pass(t0 + 60.0 * i, i), utcMinute);
    EXPECT_EQ(timeline.minutes().size(), 30u); // 31 closed
    // bars() counts the running minute within its thirty: 29 closed ones and the one with total
    // 31.
    EXPECT_EQ(timeline.bars().size(), 30u);
    EXPECT_DOUBLE_EQ(timeline.bars().back().total, 31);

    Timeline passes;
    for (int i = 0; i < 121; ++i)
        passes.record(pass(t0 + i, i), utcMinute);
    ASSERT_EQ(passes.recent().size(), 120u);
    // The pass with CPU 0 was the 121st from the end and fell out, so the oldest left has 1.
    EXPECT_DOUBLE_EQ(passes.recent().front().cpu, 1);
}

TEST(Timeline, AClockSteppedBackClosesTheMinuteLikeAnyChange)
{
    Timeline timeline;
    timeline.record(pass(t0 + 120, 10), utcMinute);
    // This pass falls in minute t0, which differs from t0 + 120. The difference alone closes the
    // open minute, even though the new one is earlier.
    timeline.record(pass(t0 + 10, 30), utcMinute);
    ASSERT_EQ(timeline.minutes().size(), 1u);
    EXPECT_DOUBLE_EQ(timeline.minutes()[0].start, t0 + 120);
    EXPECT_DOUBLE_EQ(*timeline.currentStart(), t0);
}

TEST(Timeline, ClimbStart)
{
    struct Case {
        const char* name;
        std::vector<double> shares;
        std::optional<int> startBar;
    };
    // The climb starts at the first bar of the unbroken busy run that reaches the newest bar: 12,
    // 14, 13 begin at index 2, hence t0 + 120. If every bar is busy, the beginning lies outside
    // the window and there is no answer.
    for (const Case& c : {Case{"climb from the third bar", {2, 3, 12, 14, 13}, 2},
                          Case{"busy through the whole window", {12, 12, 12, 12, 12}, std::nullopt},
                          Case{"too few bars", {12, 12}, std::nullopt},
                          Case{"last share under 10", {2, 3, 9.9}, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, double>> bars;
        for (double share : c.shares)
            bars.emplace_back(50, share);
        std::optional<double> start = minutes(bars).climbStart("g");
        if (c.startBar)
            EXPECT_EQ(start, t0 + 60.0 * *c.startBar);
        else
            EXPECT_FALSE(start);
    }
    EXPECT_FALSE(minutes({{50, 20}, {50, 20}, {50, 20}}).climbStart("other"));
}

TEST(Timeline, QuietSince)
{
    // Totals of 20 and 10 count as quiet and 40 does not, so the stretch begins with the second
    // bar. In the next line the newest bar, 30, is not quiet, which leaves no stretch at all.
    EXPECT_EQ(minutes({{40, 0}, {20, 0}, {10, 0}}).quietSince(), t0 + 60);
    EXPECT_FALSE(minutes({{20, 0}, {30, 0}}).quietSince());
    EXPECT_FALSE(Timeline().quietSince());
}

Timeline::Minute recorded(double start, double total, std::unordered_map<std::string, double> shares = {})
{
    return {start, total, std::move(shares), true};
}

std::vector<double> starts(const Timeline& timeline)
{
    std::vector<double> result;
    for (const Timeline::Minute& bar : timeline.bars())
        result.push_back(bar.start);
    return result;
}

TEST(Timeline, RestoresTheRecordedMinutesThatLeadUpToThisRun)
{
    // Recorded before a restart: a gap at t0 + 120, then three minutes up to the one this run starts in.
    std::vector<Timeline::Minute> history{
        recorded(t0, 5),        recorded(t0 + 60, 5),
        recorded(t0 + 180, 10), recorded(t0 + 300, 30, {{"g", 20}, {"tiny", 0.2}}),
        recorded(t0 + 240, 20), recorded(t0 + 360, 99)};
    Timeline fresh;
    // Going back from t0 + 360, the minutes 300, 240 and 180 join up, and the gap at 120 ends the
    // chain. The list is out of order on purpose, the record for t0 + 360 itself is left out, and
    // the share of 0.2 is dropped.
    fresh.restore(history, t0 + 360);
    EXPECT_EQ(starts(fresh), (std::vector<double>{t0 + 180, t0 + 240, t0 + 300}));
    EXPECT_EQ(fresh.bars().back().shares, (std::unordered_map<std::string, double>{{"g", 20}}));
    EXPECT_EQ(fresh.quietSince(), std::nullopt); // the restored 30 % minute is the newest bar

    // After the first pass the restored minutes stand before this run's own, which wins its minute.
    Timeline running;
    // This pass belongs to minute t0 + 360, for which the history also has a record of 99. The bar
    // below keeps this run's 4.
    running.record(pass(t0 + 370, 4), utcMinute);
    running.restore(history, t0 + 420);
    EXPECT_EQ(starts(running), (std::vector<double>{t0 + 180, t0 + 240, t0 + 300, t0 + 360}));
    EXPECT_DOUBLE_EQ(running.bars().back().total, 4);
    running.record(pass(t0 + 430, 4), utcMinute);
    // Three restored minutes and the run's own, which the pass at t0 + 430 has just closed.
    EXPECT_EQ(running.minutes().size(), 4u);

    // Nothing that leads up to now (the app was off for a while), and never more than thirty minutes.
    Timeline late;
    // The newest record is t0 + 360, but a chain up to t0 + 600 would need one at t0 + 540.
    late.restore(history, t0 + 600);
    EXPECT_TRUE(late.bars().empty());
    std::vector<Timeline::Minute> hour;
    for (int i = 0; i < 60; ++i)
        hour.push_back(recorded(t0 + 60.0 * i, 1));
    Timeline full;
    full.restore(hour, t0 + 3600);
    EXPECT_EQ(full.bars().size(), Timeline::capacity);
    // The records run from t0 to t0 + 3540; the newest thirty begin at t0 + 1800.
    EXPECT_DOUBLE_EQ(full.bars().front().start, t0 + 1800);
}

TEST(Timeline, LocalMinuteStartDropsTheSeconds)
{
    EXPECT_EQ(Timeline::localMinuteStart(t0 + 59.9), t0);
    // NaN is no time, so the result is empty and not some arbitrary minute.
    EXPECT_FALSE(Timeline::localMinuteStart(std::nan("")));
}

} // namespace
} // namespace quorvel
