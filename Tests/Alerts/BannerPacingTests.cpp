/*
 * Checks the rule that decides whether an alert may show a banner: which alerts count as urgent,
 * and how a gap counted in uptime holds back the others. Alerts are built from a rule and a
 * subject alone. Each sequence runs through one pacing object, so the answer for a step depends on
 * the banners allowed before it.
 */
#include "QuorvelCore/Alerts/BannerPacing.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

AlertEvent alert(AlertRule::ID rule, std::string subject = "")
{
    AlertEvent event;
    event.rule = rule;
    event.subject = std::move(subject);
    return event;
}

TEST(BannerPacingTest, UrgentKinds)
{
    using ID = AlertRule::ID;
    EXPECT_TRUE(BannerPacing::isUrgent(alert(ID::actNow)));
    EXPECT_TRUE(BannerPacing::isUrgent(alert(ID::memoryRed)));
    EXPECT_TRUE(BannerPacing::isUrgent(alert(ID::heat)));
    // The same rule is tried below with the subject "app:/x" and is not urgent there, so here the
    // subject decides, not the rule.
    EXPECT_TRUE(BannerPacing::isUrgent(alert(ID::cpuApp, "back:cpuCulprit:app:/x")));
    for (ID rule : {ID::cpuApp, ID::diskFree, ID::batteryDrain, ID::startupNew, ID::unsignedStart, ID::hung})
        EXPECT_FALSE(BannerPacing::isUrgent(alert(rule, "app:/x"))) << rawValue(rule);
}

TEST(BannerPacingTest, SequencesOfAlerts)
{
    struct Step {
        double uptime;
        bool urgent;
        bool allowed;
    };
    struct Case {
        const char* name;
        double timeScale;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"gap of 900 s", 1, {{1000, false, true}, {1100, false, false}, {1900, false, true}}},
        {"urgent starts a new gap",
         1,
         {{1000, false, true}, {1100, true, true}, {1950, false, false}, {2000, false, true}}},
        {"clock earlier than the last", 1, {{1000, false, true}, {500, false, false}, {500, true, true}}},
        {"first alert after launch", 1, {{0, false, true}}},
        {"gap scaled", 0.1, {{1000, false, true}, {1089, false, false}, {1090, false, true}}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, because the object remembers its last allowed banner. In the urgent
        // case the alert at 1100 restarts the gap: 1950 is only 850 s later and is refused, while
        // 2000 is exactly 900 s later and passes. A scale of 0.1 makes the gap 90 s, so 1089 is
        // refused and 1090 passes.
        BannerPacing pacing(c.timeScale);
        for (const Step& step : c.steps)
            EXPECT_EQ(pacing.allowsBanner(alert(step.urgent ? AlertRule::ID::heat : AlertRule::ID::diskFree),
                                          step.uptime),
                      step.allowed)
                << c.name << " at " << step.uptime;
    }
}

} // namespace
} // namespace quorvel
