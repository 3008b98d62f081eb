/*
 * Runs the fan control loop on a manual clock and a manual main queue, with a fake helper that
 * counts holds and releases. A test sets a mode together with a function that supplies temperature
 * and battery state, then steps one renewal at a time and compares mode, activity and note with
 * the calls that were made. Settings live in a temporary folder and outlast the control object,
 * which is how loading is tested.
 */
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "QuorvelApp/Helper/FanControl.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quorvel;

namespace {

// A helper that answers at once and remembers what it was asked.
struct Bench {
    Bench() : settings(folder.path("settings.json")) { make(); }
    // Can be called again to build a fresh control over the same settings, as if the app had
    // restarted. The counters and recorded holds are kept, because they belong to the bench.
    void make()
    {
        FanCalls calls;
        calls.hold = [this](double share, double, std::function<void(FanCalls::Message)> done) {
            holds.push_back(share);
            done(holdAnswer);
        };
        calls.release = [this](std::function<void(FanCalls::Message)> done) {
            ++releases;
            done(std::nullopt);
        };
        calls.status = [](std::function<void(std::optional<FanStatusWire>)> done) { done(FanStatusWire{}); };
        calls.releaseNow = [this] { ++releasesNow; };
        control = std::make_unique<FanControl>(calls, settings, main, scheduler);
    }
    // One renewal later.
    void nextCycle()
    {
        // The clock moves first and the queue is drained after it, until a pass runs nothing,
        // because one piece of queued work may add another.
        scheduler.advance(FanControl::renewSeconds);
        while (main.runPending() > 0) {
        }
    }
    // Captures the temperature by reference, so a test changes its variable and the next renewal
    // sees the new heat. It must be given a named variable that lives as long as the control may
    // ask; the battery flag is copied and stays fixed.
    std::function<FanControl::Context()> at(const double& celsius, bool onBattery = false)
    {
        return [&celsius, onBattery] { return FanControl::Context{celsius, onBattery, false}; };
    }

    quorvel::testing::TemporaryFolder folder;
    SettingsStore settings;
    ManualMainExecutor main;
    ManualHelperScheduler scheduler;
    std::unique_ptr<FanControl> control;
    std::vector<double> holds;
    // Empty means the helper accepts the hold; a sentence means it refuses and is the reason shown
    // to the user.
    FanCalls::Message holdAnswer;
    int releases = 0;
    int releasesNow = 0;
};

} // namespace

TEST(FanControl, PolicyLoadsStoresAndFallsBack)
{
    Bench bench;
    EXPECT_EQ(bench.control->policy(), FanPolicy{});
    bench.control->update([](FanPolicy&) {});
    EXPECT_FALSE(std::filesystem::exists(bench.settings.file())); // nothing changed, nothing written

    FanCurve custom({{40, 0.1}, {55, 0.2}, {70, 0.6}, {85, 1}});
    bench.control->update([&](FanPolicy& p) {
        p.curve = custom;
        p.quietOnBattery = false;
    });
    // The first control still has the policy in memory, so only a newly built one proves that it
    // was written and read back. The third setting was left alone and must keep its default.
    bench.make();
    EXPECT_EQ(bench.control->policy().curve, custom);
    EXPECT_FALSE(bench.control->policy().quietOnBattery);
    EXPECT_TRUE(bench.control->policy().coolWhileXcodeBuilds);

    // Both stored values have the wrong shape: plain numbers where curve points belong, and text
    // where a boolean belongs. Each falls back to its own default, so a damaged file cannot leave
    // a half-read curve.
    bench.settings.set(FanControl::curveKey, json::Value::array({1, 2}));
    bench.settings.set(FanControl::quietOnBatteryKey, "no");
    bench.make();
    EXPECT_EQ(bench.control->policy().curve, FanCurve::standard());
    EXPECT_TRUE(bench.control->policy().quietOnBattery);
}

TEST(FanControl, CustomModeHoldsUntilItGetsHot)
{
    Bench bench;
    double celsius = 84.9;
    bench.control->set(FanControl::Mode::custom(0.5), bench.at(celsius));
    bench.nextCycle();
    // One hold comes from choosing the mode and one from the renewal, since 84.9 is still below
    // the point where the fans are given back.
    EXPECT_EQ(bench.holds, (std::vector<double>{0.5, 0.5}));
    // 86.6 is past the limit, so this cycle releases instead of holding and the count stays at
    // two. The note shows the temperature rounded, as 87.
    celsius = 86.6;
    bench.nextCycle();
    EXPECT_EQ(bench.holds.size(), 2u);
    EXPECT_EQ(bench.control->mode(), FanControl::Mode::automatic());
    EXPECT_EQ(bench.control->note(), "Your Mac reached 87\u00B0, so Quorvel gave the fans back to macOS.");
    EXPECT_EQ(bench.releases, 1);
    bench.nextCycle(); // the loop has ended
    EXPECT_EQ(bench.holds.size(), 2u);
}

TEST(FanControl, ARefusedHoldGivesTheFansBackWithTheSentence)
{
    Bench bench;
    double celsius = 60;
    bench.control->set(FanControl::Mode::custom(0.5), bench.at(celsius));
    // Set after the mode was chosen, so the first hold succeeds and it is the renewal that is
    // refused.
    bench.holdAnswer = "This Mac's fans can't be controlled.";
    bench.nextCycle();
    EXPECT_EQ(bench.control->mode(), FanControl::Mode::automatic());
    EXPECT_EQ(bench.control->note(), "This Mac's fans can't be controlled.");
    EXPECT_EQ(bench.releases, 1);
}

TEST(FanControl, CurveModeFollowsTheHeatWithHysteresis)
{
    Bench bench;
    double celsius = 70;
    using A = FanControl::Activity;
    bench.control->set(FanControl::Mode::curve(), bench.at(celsius));
    EXPECT_EQ(bench.control->activity(), A::following(FanCurve::standard().share(70), FanPolicy::Reason::curve));
    // Walks through the hysteresis. 86 hands the fans back with one release; 82 is cooler but not
    // yet cool enough, so nothing changes and no second release is sent; 79 takes them up again.
    // The two holds are those at 70 and at 79.
    celsius = 86;
    bench.nextCycle();
    EXPECT_EQ(bench.control->activity(), A::handedBack(FanPolicy::Reason::hot));
    EXPECT_EQ(bench.releases, 1);
    celsius = 82;
    bench.nextCycle();
    EXPECT_EQ(bench.control->activity(), A::handedBack(FanPolicy::Reason::hot));
    EXPECT_EQ(bench.releases, 1);
    celsius = 79;
    bench.nextCycle();
    EXPECT_EQ(bench.control->activity().kind, A::Kind::following);
    EXPECT_EQ(bench.holds.size(), 2u);
    // Unlike custom mode, curve mode survives the heat: the user's choice stands while the fans
    // are handed back for a time.
    EXPECT_EQ(bench.control->mode(), FanControl::Mode::curve());
}

TEST(FanControl, CurveOnBatteryFromTheStartReleasesNothing)
{
    Bench bench;
    double celsius = 60;
    bench.control->set(FanControl::Mode::curve(), bench.at(celsius, /*onBattery=*/true));
    // Nothing was held yet, so there is nothing to give back, although the activity already says
    // why the fans are not being driven.
    EXPECT_EQ(bench.releases, 0);
    EXPECT_EQ(bench.control->activity(), FanControl::Activity::handedBack(FanPolicy::Reason::onBattery));
}

TEST(FanControl, QuittingReleasesOnlyWhenHoldingAndModeChangesKeepActivity)
{
    Bench bench;
    // Before any hold, quitting must not call the helper at all.
    bench.control->releaseBeforeQuitting();
    EXPECT_EQ(bench.releasesNow, 0);
    double celsius = 70;
    bench.control->set(FanControl::Mode::curve(), bench.at(celsius));
    FanControl::Activity following = bench.control->activity();
    bench.control->set(FanControl::Mode::custom(0.3), bench.at(celsius));
    // Switching from one holding mode to another keeps the last activity, so it does not fall back
    // to an empty one in between.
    EXPECT_EQ(bench.control->activity(), following);
    bench.control->releaseBeforeQuitting();
    EXPECT_EQ(bench.releasesNow, 1);
    EXPECT_EQ(bench.control->mode(), FanControl::Mode::automatic());
    // Counted after the release, so the comparison covers only what a leftover renewal would add.
    std::size_t holds = bench.holds.size();
    bench.nextCycle(); // the cancelled loop makes no further call
    EXPECT_EQ(bench.holds.size(), holds);
}
