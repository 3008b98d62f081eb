/*
 * Checks how the effect of a fix is measured and judged. FixPoint samples go into a FixWatch in
 * time order: history sets the metrics before the fix, and later points are collected, after a
 * settling time, until the watch is done and result() holds an outcome. The helpers point and
 * watch build samples and run a whole watch on synthetic uptimes, so no test waits in real time.
 * The remaining tests cover the JSON form of a result, the making of a point from a Snapshot, and
 * the hashing of metrics.
 */
#include "QuorvelCore/Fixes/FixWatch.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace quorvel;

namespace {

const std::string subject = "com.example.editor";

FixPoint point(double uptime, double mac, double share, std::optional<double> temperature = std::nullopt,
               std::optional<double> fan = std::nullopt)
{
    FixPoint p;
    p.uptime = uptime;
    p.macCPU = mac;
    // A share of zero leaves the subject out of the map altogether, like a sample in which its
    // group does not appear.
    if (share > 0)
        p.shares[subject] = share;
    p.temperature = temperature;
    p.fanRPM = fan;
    return p;
}

// A watch of a fix at uptime 1000 after a minute of `before`, fed `after` every 2 s until it finishes.
FixWatch watch(const FixPoint& before, const FixPoint& after)
{
    std::vector<FixPoint> history;
    // Both loops overwrite the uptime, so callers can pass 0. The history is 31 equal points from
    // 940 to 1000, whose average is `before` itself.
    for (double t = 940; t <= 1000; t += 2) {
        FixPoint p = before;
        p.uptime = t;
        history.push_back(p);
    }
    FixWatch w(subject, history, 1000);
    // The bound of 1200 ends the loop even if the watch does not finish, so the isDone assertion
    // can fail instead of the test hanging.
    for (double t = 1002; !w.isDone() && t < 1200; t += 2) {
        FixPoint p = after;
        p.uptime = t;
        w.add(p);
    }
    return w;
}

} // namespace

TEST(FixWatch, BeforeWindowIsTheMinuteBeforeTheFix)
{
    // The window starts at 940, so the point at 930 is left out: (50 + 30) / 2 = 40 for the
    // machine and (20 + 10) / 2 = 15 for the subject.
    FixWatch w(subject, {point(930, 90, 40), point(950, 50, 20), point(990, 30, 10)}, 1000);
    EXPECT_DOUBLE_EQ(w.before().macCPU, 40);
    EXPECT_DOUBLE_EQ(w.before().subjectCPU, 15);

    FixWatch stale(subject, {point(800, 70, 30), point(850, 60, 0)}, 1000);
    EXPECT_DOUBLE_EQ(stale.before().macCPU, 60); // only the last point, however old
    EXPECT_EQ(stale.before().subjectCPU, 0);

    FixWatch empty(subject, {}, 1000);
    EXPECT_EQ(empty.before(), FixMetrics{});
}

TEST(FixWatch, SettlingPointsAreIgnored)
{
    FixWatch w(subject, {point(990, 50, 40)}, 1000);
    // Settling lasts five seconds: 1004 is dropped and 1005 is the first point kept. Until then
    // current() has nothing to average.
    w.add(point(1004, 10, 0));
    EXPECT_TRUE(w.points().empty());
    EXPECT_FALSE(w.current());
    w.add(point(1005, 10, 0));
    EXPECT_EQ(w.points().size(), 1u);
    // Progress spans 5 settling seconds plus 60 watched ones, so 10 seconds after the fix is
    // 10/65. Times outside that span are clamped to 0 and 1.
    EXPECT_DOUBLE_EQ(w.progress(1010), 10.0 / 65);
    EXPECT_EQ(w.progress(900), 0);
    EXPECT_EQ(w.progress(2000), 1);
}

TEST(FixWatch, OutcomeRules)
{
    struct Case {
        const char* name;
        FixPoint before, after;
        FixResult::Outcome outcome;
    };
    using O = FixResult::Outcome;
    // One sufficient drop is enough for improved. In "nothing enough" the machine falls by 8,
    // short of 10, the share of 25 is still above half of 40, and the temperature falls by 3,
    // short of 5. Drops of exactly 10 and exactly 5 do count. A subject that began below 1 cannot
    // improve by share, and a missing temperature is not taken as cooling.
    for (const Case& c : {
             Case{"share halved", point(0, 60, 40), point(0, 60, 15), O::improved},
             Case{"nothing enough", point(0, 60, 40, 80), point(0, 52, 25, 77), O::unchanged},
             Case{"share below one", point(0, 60, 0.8), point(0, 60, 0), O::unchanged},
             Case{"mac fell by ten", point(0, 55, 0), point(0, 45, 0), O::improved},
             Case{"cooler by five", point(0, 50, 0, 85), point(0, 50, 0, 80), O::improved},
             Case{"temperature gone", point(0, 50, 0, 85), point(0, 50, 0), O::unchanged},
         }) {
        FixWatch w = watch(c.before, c.after);
        ASSERT_TRUE(w.isDone()) << c.name;
        EXPECT_EQ(w.result()->outcome, c.outcome) << c.name;
        EXPECT_EQ(w.result()->watchedSeconds, 61) << c.name; // first point at or past 60 s: 1066 - 1005
    }
}

TEST(FixWatch, FallingFansExtendTheWatchUpToItsLongestLength)
{
    std::vector<FixPoint> history{point(990, 50, 30, std::nullopt, 4000)};
    FixWatch w(subject, history, 1000);
    // Fans fall 100 rpm every 10 s for the whole watch.
    for (double t = 1005; t <= 1100 && !w.isDone(); t += 5)
        w.add(point(t, 50, 30, std::nullopt, 4000 - (t - 1005) * 10));
    ASSERT_TRUE(w.isDone());
    EXPECT_TRUE(w.extended());
    EXPECT_EQ(w.result()->watchedSeconds, 90);

    // The fans sit at 3000 throughout, well under the 4000 before the fix. It is a fall during the
    // watch that extends it, not the gap to the earlier speed.
    FixWatch steady(subject, history, 1000);
    for (double t = 1005; t <= 1100 && !steady.isDone(); t += 5)
        steady.add(point(t, 50, 30, std::nullopt, 3000));
    EXPECT_FALSE(steady.extended());
    EXPECT_EQ(steady.result()->watchedSeconds, 60);
}

TEST(FixWatch, BatteryIsReestimatedAtTheNewPower)
{
    auto withPower = [](double watts, std::optional<double> minutes) {
        FixPoint p = point(0, 50, 0);
        p.watts = watts;
        p.batteryMinutes = minutes;
        return p;
    };
    // The charge implied before the fix is 20 W × 120 min = 2400 watt-minutes, which lasts 240
    // minutes at 10 W. The measured 100 is replaced.
    FixWatch lower = watch(withPower(20, 120), withPower(10, 100));
    EXPECT_DOUBLE_EQ(*lower.result()->after.batteryMinutes, 240);
    // At 0.4 W the same sum would give 6000 minutes, so the measured 100 is kept.
    FixWatch tiny = watch(withPower(20, 120), withPower(0.4, 100));
    EXPECT_DOUBLE_EQ(*tiny.result()->after.batteryMinutes, 100);
}

TEST(FixWatch, LatePointsAreIgnoredAndCurrentAveragesTheNewestFive)
{
    FixWatch w = watch(point(0, 60, 40), point(0, 30, 10));
    size_t kept = w.points().size();
    FixResult result = *w.result();
    // Had this point been counted, the average of the newest five would be (4 × 30 + 99) / 5 =
    // 43.8, not 30.
    w.add(point(5000, 99, 99));
    EXPECT_EQ(w.points().size(), kept);
    EXPECT_EQ(*w.result(), result);
    EXPECT_DOUBLE_EQ(w.current()->macCPU, 30);
}

TEST(FixResult, JsonRoundTripAndRejections)
{
    FixMetrics before;
    before.macCPU = 60;
    before.subjectCPU = 40;
    before.temperature = 80;
    before.watts = 12.5;
    FixMetrics after;
    after.macCPU = 30;
    after.subjectCPU = 10;
    FixResult result{before, after, FixResult::Outcome::improved, 61};
    auto decoded = FixResult::fromJson(result.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, result);
    EXPECT_FALSE(result.toJson()["after"].contains("temperature"));
    EXPECT_EQ(result.toJson()["outcome"], "improved");

    // Each rejection starts from a fresh valid object, so exactly one thing is wrong with it: an
    // unknown outcome, a fractional second count or a missing required field.
    json::Value bad = result.toJson();
    bad["outcome"] = "better";
    EXPECT_FALSE(FixResult::fromJson(bad));
    bad = result.toJson();
    bad["watchedSeconds"] = 60.5;
    EXPECT_FALSE(FixResult::fromJson(bad));
    bad = result.toJson();
    bad["before"].erase("macCPU");
    EXPECT_FALSE(FixResult::fromJson(bad));
}

// A point takes the shares of groups at 0.5 or more, two groups of one id adding up, and battery minutes only
// while the machine runs on its battery.
TEST(FixPoint, OfASnapshot)
{
    auto groupOf = [](std::string id, double share) {
        AppGroup g;
        g.id = std::move(id);
        g.cpuShare = share;
        return g;
    };
    Snapshot s;
    s.uptime = 500;
    s.system.cpu.total = 42;
    // The two editor groups add up to 15.5, mail at exactly 0.5 is kept and clock at 0.49 is
    // dropped.
    s.apps = {groupOf("app.editor", 10), groupOf("app.editor", 5.5), groupOf("app.mail", 0.5),
              groupOf("app.clock", 0.49)};
    s.system.heat.cpuCelsius = 71;
    s.system.heat.systemWatts = 12;
    BatterySample battery;
    battery.percent = 80;
    battery.minutesToEmpty = 240;
    battery.onBattery = false;
    s.system.battery = battery;

    FixPoint plugged = FixPoint::of(s);
    EXPECT_EQ(plugged.uptime, 500);
    EXPECT_EQ(plugged.macCPU, 42);
    EXPECT_EQ(plugged.shares,
              (std::unordered_map<std::string, double>{{"app.editor", 15.5}, {"app.mail", 0.5}}));
    EXPECT_EQ(plugged.temperature, 71);
    EXPECT_EQ(plugged.watts, 12);
    EXPECT_FALSE(plugged.fanRPM);
    EXPECT_FALSE(plugged.batteryMinutes);

    s.system.battery->onBattery = true;
    EXPECT_EQ(FixPoint::of(s).batteryMinutes, 240.0);
    s.system.battery->minutesToEmpty.reset();
    EXPECT_FALSE(FixPoint::of(s).batteryMinutes);
    s.system.battery.reset();
    EXPECT_FALSE(FixPoint::of(s).batteryMinutes);
}

TEST(FixMetrics, HashOverAllFields)
{
    FixMetrics base{40, 20, 70.0, std::nullopt, 12.0, std::nullopt};
    FixMetrics hotter = base, withFans = base, withBattery = base;
    hotter.temperature = 71;
    withFans.fanRPM = 2000;
    // Zero minutes is a reading and must stay distinct from no reading at all.
    withBattery.batteryMinutes = 0;
    // Five values go in and four remain: the copy of base must hash and compare equal to it, while
    // a change in one optional field makes a separate entry.
    std::unordered_set<FixMetrics> set{base, FixMetrics(base), hotter, withFans, withBattery};
    EXPECT_EQ(set.size(), 4u);
}
