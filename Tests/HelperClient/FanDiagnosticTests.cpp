/*
 * Checks how launch arguments start either a plain fan hold or a logged test script. A real helper
 * client and a real fan control are wired to in-memory parts, and the client starts with a
 * connection that never answers. A test calls runIfAsked, optionally brings the helper to life,
 * calls it again, and then looks at what ran and which holds were sent.
 */
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "QuorvelApp/Helper/FanDiagnostic.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Never calls a completion, so a hello sent through it gets no reply and the client cannot reach
// the running state. Completions are dropped, not failed, which leaves any timeout to the
// scheduler.
class SilentConnection final : public HelperConnection {
public:
    void send(HelperRequest, Completion) override {}
    std::optional<HelperReply> sendAndWait(HelperRequest, double) override { return std::nullopt; }
    void invalidate() override {}
};

// Wires the diagnostic to the client and the control it drives. The diagnostic refers to both, and
// they refer to the queue, scheduler and settings, so the members are declared in that order and
// destroyed in reverse.
struct Diagnostic {
    using Launch = std::map<std::string, std::string, std::less<>>;
    explicit Diagnostic(Launch launch)
        : settings(folder.path("settings.json"))
    {
        HelperClient::Environment environment;
        environment.main = &main;
        environment.scheduler = &scheduler;
        environment.settings = &settings;
        environment.registration = std::make_shared<SimulatedHelperRegistration>(HelperRegistration::Status::enabled);
        environment.ownTeam = [] { return std::optional<std::string>("T"); };
        // Returns whatever the connection member is at the time of the call, which lets a test
        // replace the silent connection after the client has been built.
        environment.connect = [this](std::function<void()>) -> std::shared_ptr<HelperConnection> {
            return connection;
        };
        client = std::make_unique<HelperClient>(std::move(environment));
        FanCalls calls;
        calls.hold = [this](double share, double, std::function<void(FanCalls::Message)> done) {
            holds.push_back(share);
            done(std::nullopt);
        };
        calls.release = [](std::function<void(FanCalls::Message)> done) { done(std::nullopt); };
        // No status is ever given, so a script started here never learns of any fans it could
        // control.
        calls.status = [](std::function<void(std::optional<FanStatusWire>)> done) { done(std::nullopt); };
        calls.releaseNow = [] {};
        control = std::make_unique<FanControl>(calls, settings, main, scheduler);
        FanDiagnostic::Environment diagnostic;
        diagnostic.launchArguments = std::move(launch);
        diagnostic.fanControlOn = [] { return true; };
        diagnostic.helper = client.get();
        // A function and not a reference, so the control is looked up when it is needed.
        diagnostic.fans = [this]() -> FanControl& { return *control; };
        diagnostic.context = [] { return FanControl::Context{60.0, false, false}; };
        // The script gets the same fan calls as the control, so a hold from either one lands in
        // the same list.
        diagnostic.script.fans = calls;
        diagnostic.script.helperState = [this] { return client->state(); };
        // Drops the work instead of delaying it. A script that reaches its first wait goes no
        // further, which keeps these tests to the question of what starts.
        diagnostic.script.after = [](double, std::function<void()>) {};
        diagnostic.script.timeOfDay = [] { return std::string("10:15:00"); };
        fan = std::make_unique<FanDiagnostic>(std::move(diagnostic));
    }
    // Makes the helper reach the running state. The connection has to be swapped before the
    // refresh, because the refresh is what opens one and says hello; the queue is then drained so
    // the new state has arrived when this returns.
    void helperRuns()
    {
        // A connection that answers hello at once.
        struct Answering final : HelperConnection {
            void send(HelperRequest request, Completion done) override
            {
                // Only hello is answered, with a version text and the protocol number 2. Later
                // requests, such as the statistics poll that follows a good hello, stay open.
                if (request.operation == HelperOperation::hello)
                    done(HelperReply{0, json::Value::array({"1.1", 2})});
            }
            std::optional<HelperReply> sendAndWait(HelperRequest, double) override { return std::nullopt; }
            void invalidate() override {}
        };
        connection = std::make_shared<Answering>();
        client->refresh();
        while (main.runPending() > 0) {
        }
    }

    quorvel::testing::TemporaryFolder folder;
    SettingsStore settings;
    ManualMainExecutor main;
    ManualHelperScheduler scheduler;
    std::shared_ptr<HelperConnection> connection = std::make_shared<SilentConnection>();
    std::unique_ptr<HelperClient> client;
    std::unique_ptr<FanControl> control;
    std::unique_ptr<FanDiagnostic> fan;
    std::vector<double> holds;
};

} // namespace

TEST(FanDiagnostic, AHoldWaitsForTheHelperToRun)
{
    Diagnostic d(Diagnostic::Launch{{"qv.fanHold", "0.7"}});
    // The argument alone is not enough: while the helper is not running, the attempt is not used
    // up, so the same call works once it is.
    d.fan->runIfAsked();
    EXPECT_FALSE(d.fan->ran());
    d.helperRuns();
    d.fan->runIfAsked();
    EXPECT_TRUE(d.fan->ran());
    EXPECT_EQ(d.control->mode(), FanControl::Mode::custom(0.7));
    // Exactly one hold, with the text 0.7 turned into a number. The earlier attempt must have sent
    // nothing.
    EXPECT_EQ(d.holds, std::vector<double>{0.7});
}

TEST(FanDiagnostic, TheScriptStartsAtOnceAndTheHoldNeverFollows)
{
    quorvel::testing::TemporaryFolder logs;
    // With both arguments present the script wins and counts as the one run, even with a silent
    // helper.
    Diagnostic withLog(Diagnostic::Launch{{"qv.fanHold", "0.7"}, {"qv.fanTest", logs.path("fan.log")}});
    withLog.fan->runIfAsked();
    EXPECT_TRUE(withLog.fan->ran());
    withLog.helperRuns();
    // The helper is running now, which is when a waiting hold would go out. The empty list and the
    // automatic mode show that it was discarded and not postponed.
    withLog.fan->runIfAsked();
    EXPECT_TRUE(withLog.holds.empty());
    EXPECT_EQ(withLog.control->mode(), FanControl::Mode::automatic());
}
