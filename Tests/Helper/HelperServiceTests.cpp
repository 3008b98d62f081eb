/*
 * Checks how the helper answers requests: who may change the fans, what a connection gives back
 * when it ends, and how results travel as text. Requests go straight into HelperService::handle
 * with a made-up caller identity, and the service acts on a real FanController over a simulated
 * SMC. The service and the controller share one sessions object, so a change of the active user
 * affects both new requests and a hold already running. The last tests check the self-test's lines
 * and the idle counter on their own.
 */
#include "Platform/SMC/SimulatedSMCTransport.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelHelper/HelperService.hpp"
#include "QuorvelHelper/IdleExit.hpp"
#include "QuorvelHelper/SelfTest.hpp"

#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorvel;

namespace {

// The controller's timer is off, so a running hold is looked at again only when a test calls
// tick(). The hottest temperature is always unknown here.
struct Service {
    Service()
        : smc(*SimulatedSMCTransport::fromFile(std::string(QUORVEL_FIXTURES_DIR) + "/SMC/smc-two-fans-unlock.json")),
          client(&smc)
    {
        FanController::Environment environment;
        environment.smc = &client;
        environment.clock = &clock;
        environment.hottestCelsius = [] { return std::optional<double>(); };
        environment.timer = false;
        // Lets a beat ask again whether the user who took the fans may still keep them, so
        // permission is not settled once and for all when the hold is accepted.
        environment.holderMayKeep = [this](uid_t holder) { return sessions.mayChangeFans(holder); };
        fans = std::make_unique<FanController>(std::move(environment));
        service = std::make_unique<HelperService>(*fans, sessions, [this] { ++touches; });
    }
    // Asks as root (uid 0) with no connection state, so the role alone decides what is allowed.
    // Tests about users or connections call handle() themselves.
    HelperReply ask(const HelperRequest& request, PeerIdentity::Role role)
    {
        return service->handle(request, PeerIdentity{getpid(), 0, role, 1});
    }
    FakeClock clock;
    FixedSessions sessions;
    SimulatedSMCTransport smc;
    SMCClient client;
    std::unique_ptr<FanController> fans;
    std::unique_ptr<HelperService> service;
    int touches = 0;
};

} // namespace

// The reply repeats the request's id, and its values are the same for any version sent, even -7.
// Each of the four requests also counts as a touch.
TEST(HelperService, HelloAnswersItsVersionsWhateverTheCallerSends)
{
    Service s;
    for (std::int64_t version : {1, 2, 3, -7}) {
        HelperReply reply = s.ask(HelperRequest::hello(4, version), PeerIdentity::Role::companion);
        EXPECT_EQ(reply.id, 4u);
        EXPECT_EQ(reply.values, json::Value::array({"1.1", 2}));
    }
    EXPECT_EQ(s.touches, 4);
}

// A null first value means success; a text there is the refusal. The refused hold must leave no
// write behind, not even the unlock.
TEST(HelperService, OnlyTheAppHoldsButAnyAdmittedCallerReleases)
{
    Service s;
    HelperReply refused = s.ask(HelperRequest::holdFans(1, 0.5, 10), PeerIdentity::Role::companion);
    EXPECT_EQ(refused.text(0), "Only the Quorvel app may change the fans.");
    EXPECT_TRUE(s.smc.writes().empty());

    EXPECT_TRUE(s.ask(HelperRequest::holdFans(2, 0.5, 10), PeerIdentity::Role::app).values[0].is_null());
    EXPECT_TRUE(s.fans->isHolding());
    EXPECT_TRUE(
        s.ask(HelperRequest::simple(3, HelperOperation::releaseFans), PeerIdentity::Role::companion).values[0].is_null());
    EXPECT_FALSE(s.fans->isHolding());
    EXPECT_EQ(s.smc.find("Ftst")->bytes, std::vector<std::uint8_t>{0});
}

// The connection's state records whether it holds the fans, and forget() acts on that record:
// forgetting `other` leaves the hold running, forgetting `holder` ends it. A release clears the
// mark.
TEST(HelperService, AConnectionNoLongerTrustedGivesBackTheFansItHeld)
{
    Service s;
    const PeerIdentity app{getpid(), 0, PeerIdentity::Role::app, 1};
    ConnectionState holder, other;
    ASSERT_TRUE(s.service->handle(HelperRequest::holdFans(1, 0.5, 10), app, holder).values[0].is_null());
    EXPECT_TRUE(holder.holdsFans);
    s.service->forget(other); // a connection that held nothing changes nothing
    EXPECT_TRUE(s.fans->isHolding());
    s.service->forget(holder);
    EXPECT_FALSE(s.fans->isHolding());

    ConnectionState released;
    s.service->handle(HelperRequest::holdFans(2, 0.5, 10), app, released);
    s.service->handle(HelperRequest::simple(3, HelperOperation::releaseFans), app, released);
    EXPECT_FALSE(released.holdsFans);
}

// The role is the app's throughout, so only the user differs. The group member can read the status
// and the statistics but can neither hold nor end someone else's hold.
TEST(HelperService, OnlyRootAndTheActiveLocalUserChangeTheFansAndOthersRead)
{
    Service s;
    const uid_t atTheMachine = 1000, groupMember = 1001;
    s.sessions.setActive(atTheMachine, true);
    const PeerIdentity member{getpid(), groupMember, PeerIdentity::Role::app, 1};
    const PeerIdentity active{getpid(), atTheMachine, PeerIdentity::Role::app, 1};
    const std::string refusal = "Only the person using this computer can change its fans.";

    EXPECT_EQ(s.service->handle(HelperRequest::holdFans(1, 0, 10), member).text(0), refusal);
    EXPECT_TRUE(s.smc.writes().empty());
    EXPECT_TRUE(s.service->handle(HelperRequest::simple(2, HelperOperation::fanStatus), member).text(0));
    EXPECT_TRUE(s.service->handle(HelperRequest::simple(3, HelperOperation::allProcessStats), member).text(0));

    EXPECT_TRUE(s.service->handle(HelperRequest::holdFans(4, 0.5, 10), active).values[0].is_null());
    EXPECT_EQ(s.service->handle(HelperRequest::simple(5, HelperOperation::releaseFans), member).text(0), refusal);
    EXPECT_TRUE(s.fans->isHolding());

    // The session stops being the active one (a switch of user, a lock to the greeter): the next beat gives
    // the fans back, whatever is left of the lease.
    s.clock.advance(3);
    s.fans->tick();
    EXPECT_TRUE(s.fans->isHolding());
    // At the beat that follows, 4 s of the 10 s lease have passed, so only the lost session can be
    // what ends the hold.
    s.sessions.setActive(atTheMachine, false);
    s.clock.advance(1);
    s.fans->tick();
    EXPECT_FALSE(s.fans->isHolding());
    EXPECT_EQ(s.smc.find("F0Md")->bytes, std::vector<std::uint8_t>{0});

    // Root is always at the machine.
    EXPECT_TRUE(s.ask(HelperRequest::holdFans(6, 0.5, 10), PeerIdentity::Role::app).values[0].is_null());
    s.clock.advance(1);
    s.fans->tick();
    EXPECT_TRUE(s.fans->isHolding());
}

// The translations are shared by the whole process. The answers are therefore copied first and the
// table is cleared before the checks, so that later tests see the untranslated texts.
TEST(HelperService, RefusalsAreTextsOfTheCatalogue)
{
    Service s;
    StringCatalogue::setTranslations({{"Only the Quorvel app may change the fans.", "app only"},
                                      {"Only the person using this computer can change its fans.", "local only"}});
    const PeerIdentity member{getpid(), 1001, PeerIdentity::Role::app, 1};
    std::optional<std::string> notTheApp =
        s.ask(HelperRequest::holdFans(1, 0.5, 10), PeerIdentity::Role::companion).text(0);
    std::optional<std::string> notLocal = s.service->handle(HelperRequest::holdFans(2, 0.5, 10), member).text(0);
    StringCatalogue::setTranslations({});
    EXPECT_EQ(notTheApp, "app only");
    EXPECT_EQ(notLocal, "local only");
}

// Both replies carry their data as encoded text in the first value, and the test decodes it again.
// The process list is the machine's real one, so the only record it can count on is the test's
// own.
TEST(HelperService, FanStatusAndStatisticsTravelAsText)
{
    Service s;
    HelperReply status = s.ask(HelperRequest::simple(5, HelperOperation::fanStatus), PeerIdentity::Role::app);
    ASSERT_TRUE(status.text(0));
    EXPECT_EQ(FanStatusWire::decode(*status.text(0))->fans.size(), 2u);

    HelperReply stats = s.ask(HelperRequest::simple(6, HelperOperation::allProcessStats), PeerIdentity::Role::app);
    ASSERT_TRUE(stats.text(0));
    EXPECT_TRUE(stats.values[1].is_null());
    auto batch = ProcessStatsWire::decodeBatch(*stats.text(0));
    ASSERT_TRUE(batch);
    bool foundSelf = false;
    for (const ProcessStatsWire& record : *batch)
        foundSelf |= record.pid == getpid();
    EXPECT_TRUE(foundSelf);
}

// Speeds are cut to whole numbers, not rounded: 2150.9 prints as 2150. A missing mode, target or
// unlock value prints as unreadable, and a status with no problem ends in "controllable".
TEST(HelperSelfTest, LinesSayWhatTheHelperSees)
{
    EXPECT_EQ(SelfTest::processLine(312, 0, 51234, std::string("QRVL7K2M9D")),
              "QuorvelHelper 1.1, protocol 2: read 312 processes as uid 0, 51234 bytes, team QRVL7K2M9D");
    EXPECT_EQ(SelfTest::processLine(3, 1000, 0, std::nullopt),
              "QuorvelHelper 1.1, protocol 2: read 3 processes as uid 1000, 0 bytes, team none");
    FanStatusWire none;
    none.problem = "This Mac has no fans.";
    EXPECT_EQ(SelfTest::fanLine(none), "fans: []; unlock key absent; This Mac has no fans.");
    FanStatusWire two{{{0, 2150.9, 1200, 6000, 0, std::nullopt}, {1, 1900, 1000, 5000, std::nullopt, 3000.4}},
                      true, std::nullopt, false, std::nullopt};
    EXPECT_EQ(SelfTest::fanLine(two),
              "fans: [\"#0 2150 rpm (1200\u20136000), mode 0, target unreadable\", \"#1 1900 rpm (1000\u20135000), "
              "mode unreadable, target 3000\"]; unlock key present, value unreadable; controllable");
}

// A touch restarts the count: after 45 s, a touch and 10 s more, the answer is 10 and not 55.
TEST(IdleExit, CountsFromTheLatestTouch)
{
    FakeClock clock;
    IdleExit idle(clock);
    EXPECT_EQ(idle.secondsIdle(), 0);
    clock.advance(45);
    EXPECT_EQ(idle.secondsIdle(), 45);
    idle.touch();
    clock.advance(10);
    EXPECT_EQ(idle.secondsIdle(), 10);
}
