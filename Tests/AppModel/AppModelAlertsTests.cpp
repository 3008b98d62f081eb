/*
 * Follows alerts through the model: from the stored log and rules, through delivery as a banner or
 * notification, to the user's answer. Every delivered alert goes into the log; pacing, the chosen
 * delivery and Focus decide only how it is presented. The log and the rules are read when the
 * model is built, so tests write the file or settings first. Clocks are fake, and an update has to
 * be delivered for the model to see a new uptime.
 */
#include "ModelHarness.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelCore/Alerts/AlertLog.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::row;
using testing::updateAt;

// Each alert gets its own random id, which is how a later answer finds the right entry in the log.
AlertEvent alert(AlertRule::ID rule, double at, std::string title = "An alert")
{
    AlertEvent event;
    event.id = Uuid::random();
    event.at = at;
    event.rule = rule;
    event.title = std::move(title);
    event.detail = "Detail";
    return event;
}

// Writes the events as a JSON list, the form the model reads when it is built. It has to run
// before harness.build().
void writeLog(const std::string& file, const std::vector<AlertEvent>& events)
{
    json::Value list = json::Value::array();
    for (const AlertEvent& event : events)
        list.push_back(event.toJson());
    AtomicFile::write(file, *json::dump(list));
}

TEST(AppModelAlerts, LoadsAWeekOfTheLogAndSavesTheNewestFifty)
{
    ModelHarness harness;
    double now = harness.clock.now();
    std::vector<AlertEvent> stored;
    // 604,800 s is exactly seven days. An entry of that age is already too old, so 61 are stored
    // and 60 are loaded.
    stored.push_back(alert(AlertRule::ID::heat, now - 604'800, "exactly a week old"));
    for (int i = 0; i < 60; ++i)
        stored.push_back(alert(AlertRule::ID::cpuApp, now - 3600 + i, "recent " + std::to_string(i)));
    writeLog(harness.support + "/alerts.json", stored);

    AppModel& model = harness.build();
    // Loading applies only the age limit. The cut to 50 comes with the next delivery: 60 loaded
    // plus the new one make 61, so the oldest 11 go and "recent 11" becomes the first.
    ASSERT_EQ(model.alerts().size(), 60u);
    EXPECT_EQ(model.alerts().front().title, "recent 0");

    model.deliver(alert(AlertRule::ID::memoryRed, now, "new"));
    ASSERT_EQ(model.alerts().size(), 50u);
    EXPECT_EQ(model.alerts().back().title, "new");
    // The file is read again to show that the shortened list was saved, and not only kept in
    // memory.
    auto reread = AlertLog::load(harness.support + "/alerts.json", now);
    EXPECT_EQ(reread, model.alerts());
}

TEST(AppModelAlerts, AMissingOrBadLogStartsEmpty)
{
    ModelHarness harness;
    // Valid JSON, but an object where a list is expected. The model starts with no alerts instead
    // of failing.
    AtomicFile::write(harness.support + "/alerts.json", "{\"not\": \"a list\"}");
    EXPECT_TRUE(harness.build().alerts().empty());
}

TEST(AppModelAlerts, RulesMergeOverTheDefaults)
{
    ModelHarness harness;
    json::Value stored = json::Value::array();
    stored.push_back(AlertRule{AlertRule::ID::heat, false, 90.0, std::nullopt}.toJson());
    // A second entry for the same rule. The first one wins, so heat stays disabled with a
    // threshold of 90.
    stored.push_back(AlertRule{AlertRule::ID::heat, true, 70.0, std::nullopt}.toJson());
    // An id that matches no known rule is skipped and doesn't stop the entries after it from being
    // read.
    stored.push_back(json::Value{{"id", "no.such.rule"}, {"enabled", true}});
    stored.push_back(AlertRule{AlertRule::ID::cpuApp, true, 50.0, 10.0}.toJson());
    harness.settings.set("alertRules", stored);

    std::vector<AlertRule> merged = harness.build().rules();
    // The merged list keeps the length and order of the defaults, whatever the order in the
    // settings. The front and back checks below depend on that order.
    ASSERT_EQ(merged.size(), AlertRule::defaults().size());
    for (std::size_t i = 0; i < merged.size(); ++i)
        EXPECT_EQ(merged[i].id, AlertRule::defaults()[i].id);
    auto heat = std::find_if(merged.begin(), merged.end(), [](auto& r) { return r.id == AlertRule::ID::heat; });
    EXPECT_FALSE(heat->enabled);
    EXPECT_EQ(heat->threshold, 90.0);
    EXPECT_EQ(merged.front(), (AlertRule{AlertRule::ID::cpuApp, true, 50.0, 10.0}));
    // A rule the others do not mention keeps its default.
    EXPECT_EQ(merged.back(), AlertRule::defaults().back());

    ModelHarness damaged;
    // "enabled" holds a string where a boolean is needed, so the entry is ignored and the heat
    // rule keeps its default.
    damaged.settings.set("alertRules", json::Value::array({json::Value{{"id", "heat"}, {"enabled", "yes"}}}));
    EXPECT_EQ(damaged.build().rules(), AlertRule::defaults());
}

TEST(AppModelAlerts, UpdatingARuleStoresItAndKeepsTheEngine)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    // A quiet period set by hand. It has to survive the rule change, because a rebuilt engine
    // would forget it and raise an ignored alert again.
    model.alertEngine().quietUntil["cpu.app:x"] = 5000;
    AlertRule lowered{AlertRule::ID::cpuApp, true, 50.0, 10.0};
    model.update(lowered);
    EXPECT_EQ(model.rules().front(), lowered);
    EXPECT_EQ(model.alertEngine().rules.front(), lowered);
    EXPECT_EQ(model.alertEngine().quietUntil.at("cpu.app:x"), 5000);
    EXPECT_EQ(AlertLog::loadRules(harness.settings).front(), lowered);

    // The act-now rule is never stored, so it is not among the rules: nothing changes.
    harness.settings.remove("alertRules");
    model.update(AlertRule{AlertRule::ID::actNow, false, std::nullopt, std::nullopt});
    // The stored list was removed just before the update, so the key's absence shows that nothing
    // was written.
    EXPECT_FALSE(harness.settings.has("alertRules"));
}

// The second alert comes 100 s after the first, inside the 900 s gap, and gets neither banner nor
// sound. The third comes 10 s later and is urgent, so it gets both. All three are logged and count
// as unread.
TEST(AppModelAlerts, PacingHoldsBackPresentationNotTheLog)
{
    ModelHarness harness;
    harness.settings.set("alertSound", true);
    AppModel& model = harness.build();
    // Pacing uses the uptime of the newest update, so an update follows every clock change before
    // the next alert is delivered.
    harness.deliver(updateAt(harness.clock));

    model.deliver(alert(AlertRule::ID::cpuApp, harness.clock.now(), "first"));
    harness.clock.advance(100);
    harness.deliver(updateAt(harness.clock));
    model.deliver(alert(AlertRule::ID::cpuApp, harness.clock.now(), "second"));
    harness.clock.advance(10);
    harness.deliver(updateAt(harness.clock));
    model.deliver(alert(AlertRule::ID::memoryRed, harness.clock.now(), "urgent"));

    EXPECT_EQ(model.alerts().size(), 3u);
    ASSERT_EQ(harness.banner.shown.size(), 2u);
    EXPECT_EQ(harness.banner.shown[0].title, "first");
    EXPECT_EQ(harness.banner.shown[1].title, "urgent");
    EXPECT_EQ(harness.sound.plays, 2);
    // An alert that is held back isn't sent as a notification instead.
    EXPECT_TRUE(harness.notifier.sent.empty());
    EXPECT_EQ(model.unreadAlerts(), 3);
}

// Focus matters only while the pause setting is on. A banner then becomes a passive notification,
// and a normal notification becomes passive too. With the setting off, the Focus state isn't even
// read, which is what the read counts of 0 check.
TEST(AppModelAlerts, FocusTurnsBannersIntoQuietNotifications)
{
    struct Case {
        const char* name;
        AlertDelivery delivery;
        bool pause;
        bool focus;
        bool banner;
        std::optional<bool> passive; // the notification sent, if any
        int focusReads;
    };
    const std::vector<Case> cases = {
        {"banner, no focus", AlertDelivery::notch, true, false, true, std::nullopt, 1},
        {"banner during focus", AlertDelivery::notch, true, true, false, true, 1},
        {"banner, focus but not paused", AlertDelivery::notch, false, true, true, std::nullopt, 0},
        {"notification, focus but not paused", AlertDelivery::notificationCenter, false, true, false, false, 0},
        {"notification during focus", AlertDelivery::notificationCenter, true, true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness harness;
        harness.focus.on = c.focus;
        AppModel& model = harness.build();
        model.setAlertDelivery(c.delivery);
        model.setPauseDuringFocus(c.pause);
        model.deliver(alert(AlertRule::ID::heat, harness.clock.now()));
        EXPECT_EQ(harness.banner.shown.size(), c.banner ? 1u : 0u);
        if (c.passive) {
            ASSERT_EQ(harness.notifier.sent.size(), 1u);
            EXPECT_EQ(harness.notifier.sent[0].second, *c.passive);
        } else {
            EXPECT_TRUE(harness.notifier.sent.empty());
        }
        EXPECT_EQ(harness.focus.reads, c.focusReads);
    }
}

// Each update is compared with the app the banner is about. While the app is still listed the
// banner stays; the first update without it closes the banner once.
TEST(AppModelAlerts, TheBannerClosesWhenItsAppIsGone)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    harness.deliver(updateAt(harness.clock, {row("firefox", "Firefox", 40)}));
    AlertEvent about = alert(AlertRule::ID::cpuApp, harness.clock.now());
    about.groupID = "firefox";
    model.deliver(about);
    harness.deliver(updateAt(harness.clock, {row("firefox", "Firefox", 40)}));
    EXPECT_EQ(harness.banner.dismissals, 0);
    harness.deliver(updateAt(harness.clock, {row("other", "Other", 1)}));
    EXPECT_EQ(harness.banner.dismissals, 1);
}

TEST(AppModelAlerts, ActingOnAGoneAppSaysSoAndMarksItReadOnly)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    harness.deliver(updateAt(harness.clock, {row("other", "Other", 1)}));
    // The event names an app that isn't in the newest update, which is how the model knows that it
    // has gone.
    AlertEvent about = alert(AlertRule::ID::cpuApp, harness.clock.now());
    about.groupID = "firefox";
    model.deliver(about);
    model.act(about);
    EXPECT_EQ(model.toast(), "It has already stopped.");
    EXPECT_TRUE(model.alerts().back().isRead);
    // Nothing was quit, so nothing is recorded as the answer.
    EXPECT_FALSE(model.alerts().back().answer);

    // The entry is found by its id. Only this call sets an answer; acting on the gone app above
    // had only marked it as read.
    model.markAnswered(about.id, "ignore");
    EXPECT_EQ(model.alerts().back().answer, "ignore");
    model.markAllAlertsRead();
    EXPECT_EQ(model.unreadAlerts(), 0);
}

TEST(AppModelAlerts, IgnoringQuietsTheRuleAndSubjectForTwoHoursOfUptime)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    AlertEvent about = alert(AlertRule::ID::cpuApp, harness.clock.now());
    about.subject = "firefox";
    model.deliver(about);

    // Before the first update the uptime clock counts, not 0: from 0 the two hours would long be over.
    harness.clock.setUptime(50'000);
    model.ignore(about);
    EXPECT_EQ(model.alerts().back().answer, "ignore");
    EXPECT_TRUE(model.alerts().back().isRead);
    // Two hours are 7,200 s, so 50,000 becomes 57,200. The key joins the rule's id and the subject
    // with a colon, so other subjects of the same rule are still reported.
    EXPECT_EQ(model.alertEngine().quietUntil.at("cpu.app:firefox"), 57'200);

    // After an update its snapshot's uptime counts.
    harness.deliver(updateAt(harness.clock));
    harness.clock.setUptime(90'000);
    model.ignore(about);
    // The last update was taken at 50,000, so the end is still 57,200. Had the clock's 90,000 been
    // used, it would be 97,200.
    EXPECT_EQ(model.alertEngine().quietUntil.at("cpu.app:firefox"), 57'200);
}

TEST(AppModelAlerts, ActingOnARunningAppWithoutAFixOpensTheAppsScreen)
{
    ModelHarness harness;
    AppModel& model = harness.build();
    int opened = 0;
    // The model opens the window through this callback, so the test counts calls and needs no real
    // window.
    model.openMainWindow = [&] { ++opened; };
    harness.deliver(updateAt(harness.clock, {row("firefox", "Firefox", 1)}));
    AlertEvent about = alert(AlertRule::ID::cpuApp, harness.clock.now());
    about.groupID = "firefox";
    // The app is running but the event carries no fix to apply, so the model leads the user to the
    // app: the apps screen, its row selected, and the main window opened once.
    model.act(about);
    EXPECT_EQ(model.screen(), Screen::apps);
    EXPECT_EQ(model.selection(), Selection::group("firefox"));
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace quorvel
