#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"
#include "QuorvelCore/Verdict/RuleID.hpp"
#include "QuorvelCore/Verdict/Sustained.hpp"
#include "QuorvelCore/Verdict/Thresholds.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace quorvel;

namespace {

// Feeds `values` every `period` seconds from t = 0 with enter 25, exit 15; returns the results.
std::vector<bool> feed(Sustained& s, const std::vector<double>& values, double period = 2,
                       double enterFor = 120, double exitFor = 60)
{
    std::vector<bool> results;
    double t = 0;
    for (double v : values) {
        results.push_back(s.update(v, t, 25, enterFor, 15, exitFor));
        t += period;
    }
    return results;
}

std::vector<double> alternating(double a, double b, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i % 2 ? b : a);
    return values;
}

} // namespace

TEST(Sustained, DipsAboveExitKeepTheRunAndTheMeanDecides)
{
    // 30/20 alternation: mean 25 >= 22.5, established at the first reading 120 s after the first 30.
    Sustained good;
    auto results = feed(good, alternating(30, 20, 62));
    EXPECT_FALSE(results[59]); // t = 118
    EXPECT_TRUE(results[60]);  // t = 120
    EXPECT_EQ(good.activeSince, 0);

    // 26/16 alternation: mean 21 fails once the hold has passed; a 26 restarts the run there, a 16 drops it.
    Sustained weak;
    results = feed(weak, alternating(26, 16, 61));
    EXPECT_FALSE(results[60]);
    EXPECT_FALSE(weak.isActive());
    EXPECT_EQ(weak.pendingSince, 120); // restarted at the 26 read at t = 120
    EXPECT_EQ(weak.pendingCount, 1);

    Sustained dropped; // every 8 s the reading at t = 120 is a 16
    results = feed(dropped, alternating(26, 16, 16), 8);
    EXPECT_FALSE(results[15]);
    EXPECT_FALSE(dropped.isPending());
    EXPECT_FALSE(dropped.isActive());
}

TEST(Sustained, EdgesOfTheLevels)
{
    Sustained instant;
    EXPECT_TRUE(instant.update(25, 7, 25, 0, 15, 60)); // enterFor 0, reading exactly at enter
    EXPECT_EQ(instant.activeSince, 7);
    EXPECT_TRUE(instant.update(15, 8, 25, 0, 15, 60)); // exactly at exit keeps it active
    EXPECT_FALSE(instant.belowSince);

    Sustained idle;
    EXPECT_FALSE(idle.update(20, 0, 25, 120, 15, 60)); // between the levels while idle: no run
    EXPECT_FALSE(idle.isPending());
    EXPECT_EQ(idle.smoothed, 20);
    idle.update(10, 2, 25, 120, 15, 60);
    EXPECT_DOUBLE_EQ(idle.smoothed, 0.2 * 10 + 0.8 * 20);

    Sustained zeros;
    feed(zeros, {0, 0, 0});
    EXPECT_EQ(zeros.smoothed, 0);
}

TEST(Sustained, ShortDipsDoNotEndItAndEachLowStretchIsTimedFromItsOwnStart)
{
    Sustained s;
    ASSERT_TRUE(s.update(30, 0, 25, 0, 15, 60));
    EXPECT_TRUE(s.update(10, 10, 25, 0, 15, 60)); // below exit for 0 s
    EXPECT_TRUE(s.update(10, 60, 25, 0, 15, 60)); // 50 s below
    EXPECT_TRUE(s.update(20, 62, 25, 0, 15, 60)); // back above exit: the low stretch is over
    EXPECT_TRUE(s.update(10, 100, 25, 0, 15, 60));
    EXPECT_TRUE(s.update(10, 159, 25, 0, 15, 60));
    EXPECT_FALSE(s.update(10, 160, 25, 0, 15, 60)); // 60 s since 100
    EXPECT_FALSE(s.isActive());
    EXPECT_FALSE(s.isPending());
    EXPECT_EQ(s.pendingCount, 0);
    EXPECT_EQ(s.lastSeen, 160);
}

TEST(Thresholds, ScalingTouchesDurationsOnly)
{
    Thresholds half = Thresholds().scaled(0.5);
    EXPECT_EQ(half.appShareFor, 60);
    EXPECT_EQ(half.drainWindow, 300);
    EXPECT_EQ(half.holdBeforeLower, 30);
    EXPECT_EQ(half.holdBeforeAllGood, 60);
    EXPECT_EQ(half.appShareEnter, 25);
    EXPECT_EQ(half.fanFractionEnter, 0.75);
    EXPECT_EQ(half.diskActBytes, 5'000'000'000ull);
    EXPECT_EQ(half.lowBatteryPercent, 10);
}

TEST(HealthState, RawValuesWordsAndOrder)
{
    EXPECT_FALSE(healthStateFromRaw(3));
    EXPECT_EQ(healthStateFromRaw(1), HealthState::needsLook);
    EXPECT_LT(HealthState::needsLook, HealthState::actNow);
    EXPECT_EQ(word(HealthState::needsLook), "Needs a look");
    EXPECT_EQ(json::Value(HealthState::actNow), 2);
    EXPECT_EQ(fromRaw<RuleID>("batteryDrain"), RuleID::batteryDrain);
    EXPECT_FALSE(fromRaw<RuleID>("fans"));
    EXPECT_EQ(Verdict::starting().headline, "Taking a first look at your Mac.");
    EXPECT_EQ(Verdict::starting().detail, "This takes a few seconds.");
}

// Records written by other programs or older versions decode only with states and rule ids from the tables.
TEST(HealthState, JsonReadersRefuseValuesOutsideTheirTables)
{
    using json::Value;
    EXPECT_EQ(toJson(HealthState::needsLook), Value(1));
    EXPECT_EQ(toJson(RuleID::diskSpace), Value("diskSpace"));
    struct StateCase {
        Value json;
        std::optional<HealthState> state;
    };
    for (const StateCase& c :
         {StateCase{Value(0), HealthState::allGood}, StateCase{Value(2), HealthState::actNow},
          StateCase{Value(3), std::nullopt}, StateCase{Value(-1), std::nullopt},
          StateCase{Value(1.0), std::nullopt}, StateCase{Value("1"), std::nullopt},
          StateCase{Value(true), std::nullopt}, StateCase{Value(), std::nullopt}})
        EXPECT_EQ(healthStateFromJson(c.json), c.state) << c.json.dump();
    struct RuleCase {
        Value json;
        std::optional<RuleID> rule;
    };
    for (const RuleCase& c :
         {RuleCase{Value("heat"), RuleID::heat}, RuleCase{Value("cpuCulprit"), RuleID::cpuCulprit},
          RuleCase{Value("Heat"), std::nullopt}, RuleCase{Value("fans"), std::nullopt},
          RuleCase{Value(""), std::nullopt}, RuleCase{Value(2), std::nullopt},
          RuleCase{Value(), std::nullopt}})
        EXPECT_EQ(ruleIDFromJson(c.json), c.rule) << c.json.dump();
}

// Findings, their fixes and history events key sets by value: equal values collide, and a change in any one
// field makes a new key.
TEST(VerdictRecords, HashOverAllTheirFields)
{
    Finding base;
    base.id = "cpuCulprit:app.editor";
    base.groupID = "app.editor";
    base.action = FixAction{FixAction::QuitApp{"app.editor", 42}, "Quit Editor", std::nullopt};
    std::vector<Finding> findings(9, base);
    findings[1].score = 1;
    findings[2].process = ProcessKey{42, 7};
    findings[3].action->kind = FixAction::QuitProcess{ProcessKey{42, 7}};
    findings[4].action->kind = FixAction::ShowStorage{};
    findings[5].action->confirmation = "Save first";
    findings[6].safety = SafeToQuit::saveFirst;
    findings[7].fansOnly = true;
    findings[8].groupName = "Editor";
    std::unordered_set<Finding> set(findings.begin(), findings.end());
    EXPECT_EQ(set.size(), findings.size());
    EXPECT_EQ(std::hash<Finding>{}(base), std::hash<Finding>{}(Finding(base)));

    VerdictEvent event =
        VerdictEvent::make(10, VerdictEvent::Kind::started, "app.editor", std::nullopt, "t", "d");
    VerdictEvent copy = event;
    VerdictEvent fresh =
        VerdictEvent::make(10, VerdictEvent::Kind::started, "app.editor", std::nullopt, "t", "d");
    VerdictEvent longer = event;
    longer.normalDuration = 300;
    std::unordered_set<VerdictEvent> events{event, copy, fresh, longer};
    EXPECT_EQ(events.size(), 3u); // a fresh event has its own id
}
