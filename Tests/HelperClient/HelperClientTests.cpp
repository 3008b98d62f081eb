/*
 * Drives the app's side of the helper connection through registration, hello, fan calls, polling
 * and repair. The fake link stores each request until the test answers it by position, and
 * timeouts pass only when the test moves the scheduler. Results reach the caller through the main
 * queue, so the usual order is to call, answer or advance, then settle, and only then to check.
 * The client's inputs (team, installed, reachable) are read through callbacks, so a test can
 * change them while it runs.
 */
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Helper/HelperClientLink.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A helper that answers when the test says so.
class FakeLink final : public HelperConnection {
public:
    // Entries are never removed, so an index stays valid for the life of the link and counts every
    // request sent through it, hello and polls included.
    struct Sent {
        HelperRequest request;
        Completion done;
    };
    void send(HelperRequest request, Completion done) override { sent.push_back({request, std::move(done)}); }
    // Stands for a helper that does not reply to a blocking call. The operation and the time limit
    // are recorded, so a test can see that the wait was bounded.
    std::optional<HelperReply> sendAndWait(HelperRequest request, double timeoutSeconds) override
    {
        waited.push_back(request.operation);
        waitedFor = timeoutSeconds;
        return std::nullopt;
    }
    void invalidate() override { ++invalidations; }

    // Replies with status 0 and the given values. An index that was never sent throws, which fails
    // the test instead of reading past the end.
    void answer(std::size_t index, json::Value values) { sent.at(index).done(HelperReply{0, std::move(values)}); }
    // Ends the connection as a real one would: first every stored completion gets no reply, then
    // the client is told the link is gone. Requests that were already answered are completed
    // again, so the client has to ignore a second completion.
    void failAll()
    {
        for (Sent& s : sent)
            if (s.done)
                s.done(std::nullopt);
        if (onInvalidated)
            onInvalidated();
    }

    std::vector<Sent> sent;
    std::vector<HelperOperation> waited;
    double waitedFor = 0;
    int invalidations = 0;
    std::function<void()> onInvalidated;
};

// Builds a client on a simulated registration, and collects the batches it hands out. The
// callbacks capture this object, so it must stay where it was made.
struct Client {
    explicit Client(HelperRegistration::Status status = HelperRegistration::Status::enabled)
        : settings(folder.path("settings.json")),
          registration(std::make_shared<SimulatedHelperRegistration>(status))
    {
        HelperClient::Environment environment;
        environment.main = &main;
        environment.scheduler = &scheduler;
        environment.settings = &settings;
        environment.registration = registration;
        environment.ownTeam = [this] { return team; };
        environment.appIsInstalled = [this] { return installed; };
        // A new link replaces the one before, so after a reconnect the member refers to the latest
        // connection and its indexes start again at 0. The count goes up before the reachable
        // check and so includes failed attempts.
        environment.connect = [this](std::function<void()> onInvalidated) -> std::shared_ptr<HelperConnection> {
            ++connects;
            if (!reachable)
                return nullptr;
            link = std::make_shared<FakeLink>();
            link->onInvalidated = std::move(onInvalidated);
            return link;
        };
        client = std::make_unique<HelperClient>(std::move(environment));
        client->setOnStats([this](std::vector<ProcessStatsWire> batch) { batches.push_back(std::move(batch)); });
    }
    void settle() { while (main.runPending() > 0) {} }

    quorvel::testing::TemporaryFolder folder;
    ManualMainExecutor main;
    ManualHelperScheduler scheduler;
    SettingsStore settings;
    std::shared_ptr<SimulatedHelperRegistration> registration;
    std::optional<std::string> team = "QRVL7K2M9D";
    bool reachable = true;
    bool installed = true;
    int connects = 0;
    std::shared_ptr<FakeLink> link;
    std::vector<std::vector<ProcessStatsWire>> batches;
    std::unique_ptr<HelperClient> client;
};

// The records travel as JSON text inside the reply array, not as nested values, so this is passed
// as a string.
const char* oneRecord =
    R"([{"pid":42,"startUsec":7,"cpuTicks":1,"footprint":2,"energyNJ":0,"diskRead":3,"diskWrite":4,"threads":1}])";

} // namespace

TEST(HelperClient, EveryCallEndsOnceAndLateRepliesAreDropped)
{
    Client c;
    std::vector<HelperClient::Message> answers;
    c.client->holdFans(0.5, 10, [&](HelperClient::Message m) { answers.push_back(m); });
    ASSERT_EQ(c.link->sent.size(), 1u);
    EXPECT_EQ(c.link->sent[0].request.operation, HelperOperation::holdFans);
    EXPECT_EQ(c.link->sent[0].request.share, 0.5);
    // The deadline passes here with the request still open. The answer that follows comes before
    // the queue is drained, yet the caller must hear only the timeout sentence, and only once.
    c.scheduler.advance(3.0);
    c.link->answer(0, json::Value::array({nullptr})); // at 3.5 s: too late
    c.settle();
    EXPECT_EQ(answers, (std::vector<HelperClient::Message>{"The helper didn't answer, so the fans stay with macOS."}));

    // A connection error and the deadline both fire: still one completion.
    std::vector<HelperClient::Message> releases;
    c.client->releaseFans([&](HelperClient::Message m) { releases.push_back(m); });
    // This completes the release with no reply, and the clock then reaches its deadline as well. A
    // single entry in the list shows that whichever came first closed the call.
    c.link->failAll();
    c.scheduler.advance(3.0);
    c.settle();
    EXPECT_EQ(releases, (std::vector<HelperClient::Message>{
                            "The helper didn't answer. It gives the fans back by itself within 30 seconds."}));
}

TEST(HelperClient, AnswersPassThroughUnchangedAndBadStatusIsNoStatus)
{
    Client c;
    // The outer optional separates a call that never completed from one that completed with some
    // message, so a lost callback cannot pass unnoticed.
    std::optional<HelperClient::Message> hold;
    c.client->holdFans(0.5, 10, [&](HelperClient::Message m) { hold = m; });
    c.link->answer(0, json::Value::array({"Only the Quorvel app may change the fans."}));
    bool called = false;
    c.client->fanStatus([&](std::optional<FanStatusWire> status) {
        called = true;
        EXPECT_FALSE(status);
    });
    // The text is valid JSON, but fans is a number where a list belongs. The whole status is
    // rejected, not passed on with parts missing.
    c.link->answer(1, json::Value::array({"{\"fans\":12}"}));
    c.settle();
    EXPECT_EQ(hold, HelperClient::Message("Only the Quorvel app may change the fans."));
    EXPECT_TRUE(called);
}

TEST(HelperClient, WithoutATeamNothingIsSentAndTheCallEndsAtOnce)
{
    Client c;
    // The team is asked for at the time of the call, so clearing it now is enough to stop the
    // client from connecting. The caller still gets its completion, with the same sentence as
    // after a timeout.
    c.team.reset();
    std::optional<HelperClient::Message> hold;
    c.client->holdFans(0.5, 10, [&](HelperClient::Message m) { hold = m; });
    c.settle();
    EXPECT_EQ(c.connects, 0);
    EXPECT_EQ(hold, HelperClient::Message("The helper didn't answer, so the fans stay with macOS."));
    c.client->releaseFansNow(); // no connection: nothing is opened for it
    EXPECT_EQ(c.connects, 0);
}

TEST(HelperClient, ReleaseAtQuitWaitsBoundedOnTheOpenConnection)
{
    Client c;
    // Called only to open a connection, since the release at quit uses one that exists and does
    // not open its own.
    c.client->fanStatus([](std::optional<FanStatusWire>) {});
    c.client->releaseFansNow();
    EXPECT_EQ(c.link->waited, std::vector<HelperOperation>{HelperOperation::releaseFans});
    // The wait blocks while the app is quitting, so it is limited to two seconds; here the link
    // gives no reply and the call still returns.
    EXPECT_EQ(c.link->waitedFor, 2.0);
}

TEST(HelperClient, AnEndedConnectionIsForgottenAndTheNextCallReconnects)
{
    Client c;
    c.client->fanStatus([](std::optional<FanStatusWire>) {});
    // The queue has to be drained afterwards, since the client forgets the dead link there; the
    // next call then makes the second connection.
    c.link->failAll();
    c.settle();
    c.client->fanStatus([](std::optional<FanStatusWire>) {});
    EXPECT_EQ(c.connects, 2);
}

// Registration is looked at first, and only an enabled helper is asked hello. The wanted flag
// separates a helper that was never installed from one that has gone missing. Of the answers, only
// protocol 2 counts as running: both the older 1 and the newer 3 are outdated, so neither side
// tries to talk to a version it does not know.
TEST(HelperClient, RegistrationWantedAndHelloDecideTheState)
{
    using Status = HelperRegistration::Status;
    using Kind = HelperClient::State::Kind;
    struct Case {
        const char* name;
        Status status;
        bool wanted;
        std::optional<std::int64_t> protocol; // the hello answer; none = no answer
        HelperClient::State expected;
    } cases[] = {
        {"fresh install", Status::notRegistered, false, std::nullopt, {Kind::notInstalled, {}}},
        {"needs approval", Status::requiresApproval, true, std::nullopt, {Kind::needsApproval, {}}},
        {"not found but wanted", Status::notFound, true, std::nullopt, HelperClient::State::broken("macOS can't find the helper.")},
        {"not found, not wanted", Status::notFound, false, std::nullopt, {Kind::notInstalled, {}}},
        {"enabled, answers 2", Status::enabled, true, 2, HelperClient::State::running("1.1")},
        {"enabled, answers 1", Status::enabled, true, 1, {Kind::outdated, {}}},
        {"enabled, answers 3", Status::enabled, true, 3, {Kind::outdated, {}}},
        {"enabled, silent", Status::enabled, true, std::nullopt,
         HelperClient::State::broken("The helper is allowed but isn't answering.")},
    };
    for (const Case& test : cases) {
        // Each case gets its own client, so no state, batch or open request carries over. The
        // wanted flag is stored before the refresh, which reads it.
        Client c(test.status);
        c.settings.set(HelperClient::wantedKey, test.wanted);
        c.client->refresh();
        if (test.status == Status::enabled) {
            ASSERT_TRUE(c.link) << test.name;
            if (test.protocol)
                c.link->answer(0, json::Value::array({"1.1", *test.protocol}));
            else
                c.scheduler.advance(3);
        }
        c.settle();
        EXPECT_EQ(c.client->state(), test.expected) << test.name;
        // Polling goes with the running state and no other, so an outdated or silent helper is not
        // asked for statistics.
        bool polls = test.expected.kind == Kind::running;
        EXPECT_EQ(c.client->isPolling(), polls) << test.name;
        if (test.status != Status::enabled) { // refresh stopped a poll that was not running: an empty batch
            EXPECT_EQ(c.batches, (std::vector<std::vector<ProcessStatsWire>>{{}})) << test.name;
        }
    }
}

TEST(HelperClient, PollingHandsBatchesToTheSamplerEveryFiveSecondsAndAnEmptyOneWhenItStops)
{
    Client c;
    c.client->hello();
    c.link->answer(0, json::Value::array({"1.1", 2}));
    c.settle();
    // The first poll goes out as soon as the hello is accepted, without waiting for the interval:
    // request 0 is the hello and request 1 the poll.
    ASSERT_EQ(c.link->sent.size(), 2u);
    EXPECT_EQ(c.link->sent[1].request.operation, HelperOperation::allProcessStats);
    c.link->answer(1, json::Value::array({oneRecord, nullptr}));
    c.settle();
    ASSERT_EQ(c.batches.size(), 1u);
    EXPECT_EQ(c.batches[0][0].pid, 42);

    c.client->hello(); // a second hello does not start a second poll
    c.link->answer(2, json::Value::array({"1.1", 2}));
    c.settle();
    // Answering requests does not move the clock, so it still stands at the moment the poll began.
    // At 4.9 s there are three requests, two hellos and one poll; the further 0.1 s makes five and
    // brings the fourth.
    c.scheduler.advance(4.9);
    c.settle();
    EXPECT_EQ(c.link->sent.size(), 3u);
    c.scheduler.advance(0.1);
    c.settle();
    ASSERT_EQ(c.link->sent.size(), 4u);
    c.link->answer(3, json::Value::array({"not json", nullptr})); // skipped without a call
    c.settle();
    EXPECT_EQ(c.batches.size(), 1u);

    // Nothing more is sent after this, even two intervals later. The final empty batch tells the
    // receiver to let go of the last figures, which would otherwise stay on as if current.
    c.client->stopPolling();
    c.scheduler.advance(10);
    c.settle();
    EXPECT_EQ(c.link->sent.size(), 4u);
    EXPECT_EQ(c.batches.back(), std::vector<ProcessStatsWire>{});
}

TEST(HelperClient, InstallRemoveAndRepair)
{
    using Status = HelperRegistration::Status;
    Client c(Status::notRegistered);
    // The simulated registration moves to this status when register is called, as when macOS wants
    // the user to approve the helper first. Installing then opens the approval once and remembers
    // that the helper is wanted.
    c.registration->afterRegister = Status::requiresApproval;
    c.client->install();
    c.settle();
    EXPECT_EQ(c.client->state().kind, HelperClient::State::Kind::needsApproval);
    EXPECT_EQ(c.registration->approvalsOpened, 1);
    EXPECT_TRUE(c.settings.boolValue(HelperClient::wantedKey));
    EXPECT_FALSE(c.client->isWorking());

    c.client->remove();
    c.settle();
    EXPECT_EQ(c.client->state().kind, HelperClient::State::Kind::notInstalled);
    // Removing clears the flag too. Otherwise a later refresh would treat the missing helper as
    // broken instead of not installed.
    EXPECT_FALSE(c.settings.boolValue(HelperClient::wantedKey));

    // Repair stops at the first good hello and skips the remaining waits.
    Client r(Status::enabled);
    // Repair unregisters and then registers again, so the simulation needs a status for each of
    // the two steps.
    r.registration->afterUnregister = Status::notRegistered;
    r.registration->afterRegister = Status::enabled;
    bool repaired = false;
    r.client->repair([&] { repaired = true; });
    EXPECT_TRUE(r.client->isWorking());
    // The steps of a repair are spaced by waits, and the queue is drained after each so that the
    // next step can be scheduled. After 1 s and another 0.5 s the hello is on its way, and its
    // answer ends the repair.
    r.scheduler.advance(1);
    r.settle();
    r.scheduler.advance(0.5);
    r.settle();
    ASSERT_TRUE(r.link);
    r.link->answer(0, json::Value::array({"1.1", 2}));
    r.settle();
    EXPECT_TRUE(repaired);
    EXPECT_EQ(r.client->state(), HelperClient::State::running("1.1"));
    // The working flag was set as soon as repair was called and must be cleared by the time the
    // callback has run, or the app would seem busy for good.
    EXPECT_FALSE(r.client->isWorking());

    // A helper that never comes back ends with the repair sentence, unless approval is what is missing.
    Client broken(Status::enabled);
    broken.registration->afterRegister = Status::notRegistered;
    broken.client->repair();
    // Twenty seconds in steps of one, with a drain after each, because work that runs on the queue
    // may start the next wait. A single jump of 20 s could leave later attempts unscheduled.
    for (int i = 0; i < 20; ++i) {
        broken.scheduler.advance(1);
        broken.settle();
    }
    EXPECT_EQ(broken.client->state(),
              HelperClient::State::broken("Install the helper again and enter your password when asked, then come back."));
    // The same course of events, except that registration ends in requiresApproval. That state has
    // to win over the repair sentence, since reinstalling would not help where approval is what is
    // needed.
    Client approval(Status::enabled);
    approval.registration->afterRegister = Status::requiresApproval;
    approval.client->repair();
    for (int i = 0; i < 20; ++i) {
        approval.scheduler.advance(1);
        approval.settle();
    }
    EXPECT_EQ(approval.client->state().kind, HelperClient::State::Kind::needsApproval);
}

TEST(HelperClient, AnAppInItsUsersOwnFoldersSaysHowToInstallItAndAsksForNoPassword)
{
    Client c(HelperRegistration::Status::enabled);
    // Registration says enabled, yet the client must not rely on it: the place the app runs from
    // is checked before any connection is opened.
    c.installed = false;
    c.client->refresh();
    c.settle();
    EXPECT_EQ(c.client->state().kind, HelperClient::State::Kind::broken);
    EXPECT_NE(c.client->state().text.find("sudo make install"), std::string::npos) << c.client->state().text;
    EXPECT_EQ(c.connects, 0); // no hello to a helper that refuses this app

    c.client->install();
    // Both calls have to end early without touching registration or the wanted flag. The callback
    // still runs, so whoever started the repair is not left waiting.
    bool repaired = false;
    c.client->repair([&] { repaired = true; });
    c.settle();
    EXPECT_TRUE(repaired);
    EXPECT_EQ(c.registration->registers, 0);
    EXPECT_EQ(c.registration->unregisters, 0);
    EXPECT_FALSE(c.settings.boolValue(HelperClient::wantedKey));
    EXPECT_FALSE(c.client->isWorking());
    EXPECT_EQ(c.client->state().kind, HelperClient::State::Kind::broken);

    // Once installed, the same client asks the helper.
    c.installed = true;
    // No new client or registration is needed, because where the app is installed is asked again
    // on each refresh. The single connection is the hello that was held back before.
    c.client->refresh();
    c.settle();
    EXPECT_EQ(c.connects, 1);
}

TEST(HelperClient, TheAppModelDrivesItThroughItsHelperLink)
{
    Client c(HelperRegistration::Status::notRegistered);
    // Wraps the client by reference, so the client has to outlive the link.
    HelperClientLink link(*c.client);
    std::vector<std::vector<ProcessStatsWire>> handed;
    link.setOnStats([&](std::vector<ProcessStatsWire> batch) { handed.push_back(std::move(batch)); });
    link.refresh();
    // Read without settling first: when the helper is not registered, the refresh settles the
    // state within the call, and the one empty batch has been handed over as well.
    EXPECT_EQ(c.client->state().kind, HelperClient::State::Kind::notInstalled);
    EXPECT_EQ(handed, (std::vector<std::vector<ProcessStatsWire>>{{}}));
}
