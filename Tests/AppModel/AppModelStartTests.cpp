/*
 * Checks what building a model sets in motion: sampler options, helper, history store, settings,
 * onboarding page and launch arguments. Stored settings and files must be in place before build(),
 * because that call reads them; later changes are tested separately through the settings object.
 * Results of background work reach the model only when the harness runs its pending main-thread
 * work. The tables pair one input with the expected outcome and build a fresh harness for each
 * case, so no state carries over.
 */
#include "ModelHarness.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;

TEST(AppModelStart, RunsTheInitialisationSteps)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    // build() fills in this pointer, and the lines below dereference it, so a failure has to stop
    // the test here.
    ASSERT_NE(harness.sampler, nullptr);
    EXPECT_EQ(harness.sampler->starts, 1);
    // Nothing is visible at start.
    EXPECT_EQ(harness.sampler->visibility, std::vector<bool>{false});
    EXPECT_EQ(harness.helper.refreshes, 1);
    EXPECT_EQ(model.rules(), AlertRule::defaults());
    EXPECT_EQ(model.onboarding(), OnboardingPage::welcome);
    EXPECT_FALSE(model.hasData());

    // The helper's statistics reach the sampler.
    harness.helper.onStats({ProcessStatsWire{}});
    EXPECT_EQ(harness.sampler->statsBatches.size(), 1u);
}

// A store that fails to open must not stop the model, and must not stay off for the whole run: the
// model tries again when a minute is due to be written.
TEST(AppModelStart, HistoryOffWhenTheStoreCannotOpen)
{
    ModelHarness harness;
    harness.historyOpens = false;
    AppModel& model = harness.build();
    EXPECT_EQ(model.history(), nullptr);
    EXPECT_EQ(model.firstLook(), FirstLookState::unavailable());
    EXPECT_TRUE(harness.importWanted.empty());

    // Room again on the disk: the store opens when the next minute is written, and the model takes it.
    harness.deliver(testing::updateAt(harness.clock));
    harness.historyOpens = true;
    harness.clock.advance(60);
    // This update falls in the next minute, which makes the previous one ready to be written and
    // gives the store its second chance to open.
    harness.deliver(testing::updateAt(harness.clock));
    model.flushHistory();
    // The model takes over the opened store on the main thread, so history() would still be null
    // without this step.
    harness.main.runPending();
    ASSERT_NE(model.history(), nullptr);
    // Two rows, one for each delivered minute: the one measured while the store was shut was held
    // back, not lost.
    EXPECT_EQ(model.history()->rowCount(HistoryTable::systemMinute), 2);
}

TEST(AppModelStart, ImportsEarlierHistoryAndWantsAFirstLookOnlyDuringOnboarding)
{
    ModelHarness onboarding;
    onboarding.historyOpens = true;
    AppModel& first = onboarding.build();
    EXPECT_NE(first.history(), nullptr);
    // The recorded flag says whether the import should also prepare a first look. That is true
    // while onboarding is open and false once it is done.
    EXPECT_EQ(onboarding.importWanted, std::vector<bool>{true});
    onboarding.main.runPending();
    // The answer comes back through the main queue. Where no first look was asked for, as below,
    // no answer comes and the state stays at loading.
    EXPECT_EQ(first.firstLook(), FirstLookState::unavailable());

    ModelHarness done({"-qv.onboarding", "done"});
    done.historyOpens = true;
    AppModel& later = done.build();
    done.main.runPending();
    EXPECT_EQ(done.importWanted, std::vector<bool>{false});
    EXPECT_EQ(later.firstLook(), FirstLookState::loading());
}

// Each case stores at most one key and expects the other settings at their defaults: a period of
// 2, delivery by notch and pausing on. Types are strict, so the text "5" is no number, 0 is no
// boolean and the text "NO" does not switch pausing off.
TEST(AppModelStart, SettingsFallBackWhenMalformed)
{
    struct Case {
        const char* name;
        const char* key;
        json::Value stored;
        double period;
        AlertDelivery delivery;
        bool pause;
    };
    // Whole and fractional numbers are both accepted for the period, as 5 and 10.0 show, but 3 is
    // not an allowed choice and falls back to 2.
    const std::vector<Case> cases = {
        {"nothing stored", nullptr, {}, 2, AlertDelivery::notch, true},
        {"checkEvery 5", "checkEvery", 5, 5, AlertDelivery::notch, true},
        {"checkEvery 10.0", "checkEvery", 10.0, 10, AlertDelivery::notch, true},
        {"checkEvery 3", "checkEvery", 3, 2, AlertDelivery::notch, true},
        {"checkEvery as text", "checkEvery", "5", 2, AlertDelivery::notch, true},
        {"notification center", "alertDelivery", "notificationCenter", 2, AlertDelivery::notificationCenter, true},
        {"capital N", "alertDelivery", "NotificationCenter", 2, AlertDelivery::notch, true},
        {"delivery not text", "alertDelivery", 1, 2, AlertDelivery::notch, true},
        {"pause off", "pauseDuringFocus", false, 2, AlertDelivery::notch, false},
        {"pause as number", "pauseDuringFocus", 0, 2, AlertDelivery::notch, true},
        {"pause as text", "pauseDuringFocus", "NO", 2, AlertDelivery::notch, true},
    };
    for (const Case& c : cases) {
        ModelHarness harness;
        // A null key marks the case with nothing stored; it must not reach set().
        if (c.key)
            harness.settings.set(c.key, c.stored);
        AppModel& model = harness.build();
        EXPECT_EQ(harness.sampler->options.visibleInterval, c.period) << c.name;
        // The hidden periods stay at 5 and 10 in every case, because checkEvery governs only the
        // visible one.
        EXPECT_EQ(harness.sampler->options.hiddenInterval, 5) << c.name;
        EXPECT_EQ(harness.sampler->options.hiddenSavingInterval, 10) << c.name;
        EXPECT_EQ(model.alertDelivery(), c.delivery) << c.name;
        EXPECT_EQ(model.pauseDuringFocus(), c.pause) << c.name;
        EXPECT_FALSE(model.alertSound()) << c.name;
    }
}

TEST(AppModelStart, ANewSamplingPeriodReachesTheRunningSampler)
{
    ModelHarness harness;
    harness.build();
    // The starting period travels in the options, so the list of later changes begins empty.
    ASSERT_TRUE(harness.sampler->visibleIntervals.empty());
    harness.settings.set("checkEvery", json::Value(10));
    // A value the settings window never offers falls back as it does at start.
    harness.settings.set("checkEvery", json::Value(7));
    harness.settings.set("alertSound", json::Value(true));
    // 10 is passed on and 7 becomes 2. The change to alertSound adds no entry, so unrelated
    // settings don't disturb the sampler.
    EXPECT_EQ(harness.sampler->visibleIntervals, (std::vector<double>{10, 2}));
}

// The setters write to the settings themselves and no save call follows. The stored forms must
// match what a start reads back, such as the exact text "notificationCenter".
TEST(AppModelStart, AlertSettingsPersistThemselves)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    model.setAlertDelivery(AlertDelivery::notificationCenter);
    model.setAlertSound(true);
    model.setPauseDuringFocus(false);
    EXPECT_EQ(harness.settings.string("alertDelivery"), "notificationCenter");
    EXPECT_EQ(harness.settings.boolean("alertSound"), true);
    EXPECT_EQ(harness.settings.boolean("pauseDuringFocus"), false);
}

// Argument values are matched exactly, including case: "heat" opens a screen while "Heat" leaves
// the overview. An unknown value is ignored, and an onboarding argument wins over the stored
// onboarded flag in both directions.
TEST(AppModelStart, LaunchArguments)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool onboarded;
        // Cases look at different properties, so each brings its own check instead of an expected
        // value.
        std::function<void(const AppModel&)> check;
    };
    const std::vector<Case> cases = {
        {"unknown screen keeps the overview", {"-qv.screen", "nowhere"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.screen(), Screen::overview); }},
        {"known screen", {"-qv.screen", "heat"}, true, [](const AppModel& m) { EXPECT_EQ(m.screen(), Screen::heat); }},
        {"screen names are exact", {"-qv.screen", "Heat"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.screen(), Screen::overview); }},
        {"mode all", {"-qv.mode", "all"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.appsMode(), AppsMode::allProcesses); }},
        {"mode apps changes nothing", {"-qv.mode", "apps"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.appsMode(), AppsMode::apps); }},
        {"technical tab", {"-qv.tab", "technical"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.cardTab(), CardTab::technical); }},
        {"firstLook with a capital is ignored", {"-qv.onboarding", "firstLook"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.onboarding(), std::nullopt); }},
        {"firstlook page", {"-qv.onboarding", "firstlook"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.onboarding(), OnboardingPage::firstLook); }},
        {"done on a fresh install", {"-qv.onboarding", "done"}, false,
         [](const AppModel& m) { EXPECT_EQ(m.onboarding(), std::nullopt); }},
        {"welcome although onboarded", {"-qv.onboarding", "welcome"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.onboarding(), OnboardingPage::welcome); }},
        {"helper page", {"-qv.onboarding", "helper"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.onboarding(), OnboardingPage::helper); }},
        {"report", {"-qv.report", "YES"}, true, [](const AppModel& m) { EXPECT_TRUE(m.showReport()); }},
        {"report off", {"-qv.report", "NO"}, true, [](const AppModel& m) { EXPECT_FALSE(m.showReport()); }},
        {"select", {"-qv.select", "Firefox"}, true,
         [](const AppModel& m) { EXPECT_EQ(m.pendingSelectionName(), "Firefox"); }},
        {"onboarded and nothing given", {}, true, [](const AppModel& m) { EXPECT_EQ(m.onboarding(), std::nullopt); }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas that don't know their case, so the trace puts its name
        // into any failure message.
        SCOPED_TRACE(c.name);
        ModelHarness harness(c.arguments);
        if (c.onboarded)
            harness.settings.set("onboarded", true);
        c.check(harness.build());
    }
}

// After a restart the sampler should not begin with an empty past. Recent minutes are read from
// the store and handed over once, oldest first.
TEST(AppModelStart, TheSamplerStartsFromTheMinutesRecordedBeforeARestart)
{
    ModelHarness harness;
    harness.historyOpens = true;
    const auto now = static_cast<std::int64_t>(harness.clock.now());
    {
        // What the previous run recorded: the two minutes before this one, and one far older.
        db::DatabaseError error;
        // This is the file the model will open, so the path must match the one it uses. The inner
        // block ends the test's use of the store before build() runs.
        auto store = HistoryStore::open(harness.support + "/history.sqlite", error);
        ASSERT_TRUE(store);
        SystemMinute old, earlier, last;
        // An hour old, so it is left out, and only the minutes at -120 and -60 seconds are
        // restored.
        old.t = now - 3600;
        earlier.t = now - 120;
        earlier.cpu = 30;
        last.t = now - 60;
        last.cpu = 45;
        MinuteSample busy;
        busy.appKey = "app.busy";
        busy.t = now - 60;
        // 60 seconds of processor time within one minute, which is one core busy throughout.
        busy.cpuNS = 60'000'000'000;
        // write() returns an error that is empty on success, hence ASSERT_FALSE.
        ASSERT_FALSE(store->write({AppRecord{"app.busy", "Busy", "app", std::nullopt}}, {busy}, {},
                                  {old, earlier, last}, double(now)));
    }
    harness.build();
    ASSERT_EQ(harness.sampler->restored.size(), 1u);
    const auto& [minutes, currentMinute] = harness.sampler->restored[0];
    EXPECT_EQ(currentMinute, double(now));
    ASSERT_EQ(minutes.size(), 2u);
    EXPECT_EQ(minutes[0].start, double(now - 120));
    EXPECT_EQ(minutes[0].total, 30);
    EXPECT_EQ(minutes[1].total, 45);
    // The app's minute carries the same time as the last system minute, which is how its share
    // ends up in that entry. Only its presence and sign are checked, not the exact figure.
    EXPECT_GT(minutes[1].shares.at("app.busy"), 0);
}

} // namespace
} // namespace quorvel
