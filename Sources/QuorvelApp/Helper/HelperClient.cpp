/*
 * Drives the helper from registration to running calls and keeps the state that the app shows.
 * refresh() reads the registration and, when it is enabled, hello() compares protocol versions;
 * only a match starts the poll. Calls that expect an answer go through ask(), which takes the
 * shared link from proxy(), arms a deadline and posts one result to the main executor. install(),
 * remove() and repair() change the registration and hold isWorking_ true until their last step.
 * State, link and poll generation are touched on the main thread, so callbacks from elsewhere post
 * there first.
 */
#include "QuorvelApp/Helper/HelperClient.hpp"

#include "QuorvelApp/Helper/SocketHelperConnection.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/ProtectedPath.hpp"

#include <atomic>
#include <cstdio>

namespace quorvel {
namespace {

// Seconds to wait before each check in repairStep(): four checks spread over 7.5 seconds of
// waiting, not counting the time each hello takes.
constexpr double repairWaits[] = {0.5, 1, 2, 4};

// The app a user built or unpacked in their own folders: any of their programs could replace it, so the helper
// never serves it.
constexpr const char* needsInstalledApp =
    "The helper works only with Quorvel installed for everyone on this computer. Install it with \u201Csudo make "
    "install\u201D or its Debian package, then open Quorvel from your applications menu.";

} // namespace

HelperClient::HelperClient(Environment environment) : env_(std::move(environment))
{
    // systemEnvironment() leaves ownTeam unset, so it is filled here; proxy() calls it without
    // testing for null.
    if (!env_.ownTeam)
        env_.ownTeam = HelperSecurity::ownTeamID;
}

HelperClient::Environment HelperClient::systemEnvironment(MainExecutor& main, HelperScheduler& scheduler,
                                                          SettingsStore& settings)
{
    Environment environment;
    environment.main = &main;
    environment.scheduler = &scheduler;
    environment.settings = &settings;
    environment.registration = makeSystemdHelperRegistration();
    // The 0 is the uid that must own the socket's folder and run the peer. The reason for a
    // failure is dropped: callers see a null link, which ask() turns into an empty reply.
    environment.connect = [](std::function<void()> onInvalidated) -> std::shared_ptr<HelperConnection> {
        std::string whyNot;
        auto link = SocketHelperConnection::connect(std::string(Identifiers::helperSocketPath), 0,
                                              std::move(onInvalidated), whyNot);
        return link;
    };
    // Evaluated again at each check, so a move or reinstall is noticed. An executable path that
    // can't be found counts as not installed.
    environment.appIsInstalled = [] {
        std::optional<std::filesystem::path> self = Identifiers::ownExecutable();
        std::string whyNot;
        return self && isRootOwnedAndProtected(self->string(), whyNot);
    };
    return environment;
}

void HelperClient::setState(State state)
{
    // The text is compared too, so a new sentence while still broken does notify, but repeating
    // the same state does not.
    if (state == state_)
        return;
    // Stored before the observer runs, because the observer reads it back through state().
    state_ = std::move(state);
    if (onChange_)
        onChange_();
}

void HelperClient::setWorking(bool working)
{
    if (working == isWorking_)
        return;
    isWorking_ = working;
    if (onChange_)
        onChange_();
}

// ---- Registration and state

bool HelperClient::helperCanServeThisApp()
{
    // refresh(), install() and repair() ask this first. remove() does not, so a copy the helper
    // refuses can still take the registration away.
    if (!env_.appIsInstalled || env_.appIsInstalled())
        return true;
    setState(State::broken(tr(needsInstalledApp)));
    stopPolling();
    return false;
}

void HelperClient::refresh()
{
    if (!helperCanServeThisApp())
        return;
    // Only the enabled case needs the helper itself; the other cases set the state at once from
    // the registration.
    switch (env_.registration->status()) {
    case HelperRegistration::Status::enabled:
        hello();
        break;
    case HelperRegistration::Status::requiresApproval:
        setState({State::Kind::needsApproval, {}});
        break;
    case HelperRegistration::Status::notFound:
        // A missing unit is an error only if the user asked for the helper earlier; otherwise it
        // simply was never installed.
        if (env_.settings->boolValue(wantedKey))
            setState(State::broken(tr("macOS can't find the helper.")));
        else
            setState({State::Kind::notInstalled, {}});
        break;
    case HelperRegistration::Status::notRegistered:
        setState({State::Kind::notInstalled, {}});
        break;
    }
    // The state as it is now, before a hello started above has ended.
    if (state_.kind != State::Kind::running)
        stopPolling();
}

void HelperClient::hello(std::function<void(bool)> done)
{
    // The 0 is a placeholder id; the socket link puts its own number in before sending.
    ask(HelperRequest::hello(0, helperProtocolVersion), [this, done](std::optional<HelperReply> reply) {
        bool running = false;
        if (!reply) {
            setState(State::broken("The helper is allowed but isn't answering."));
        } else {
            // The reply carries the version text at index 0 and the protocol number at index 1. A
            // reply with one value, or with something other than an integer at index 1, gives no
            // protocol, which never equals ours and so ends as outdated.
            std::optional<std::int64_t> protocol =
                reply->values.is_array() && reply->values.size() > 1
                    ? json::asInteger<std::int64_t>(reply->values[1])
                    : std::nullopt;
            if (protocol == helperProtocolVersion) {
                // The state changes before polling starts, so observers know the helper is running
                // before the first batch arrives. startPolling() does nothing if a poll is already
                // going, so repeated hellos don't add polls.
                setState(State::running(reply->text(0).value_or("")));
                startPolling();
                running = true;
            } else {
                setState({State::Kind::outdated, {}});
            }
        }
        if (done)
            done(running);
    });
}

void HelperClient::install()
{
    // Registering would ask for a password only to start a helper that refuses this app.
    if (!helperCanServeThisApp())
        return;
    setWorking(true);
    // Saved before registering, so that if the unit is still missing afterwards, refresh() reports
    // a broken helper rather than one never installed.
    env_.settings->set(wantedKey, true);
    env_.registration->registerService([this] {
        // The registration may finish on any thread, and refresh() touches state that belongs to
        // the main thread.
        env_.main->post([this] {
            refresh();
            if (state_.kind == State::Kind::needsApproval)
                env_.registration->openApprovalSettings();
            // refresh() only starts the hello, so working can end before the helper's answer has
            // set the state.
            setWorking(false);
        });
    });
}

void HelperClient::remove()
{
    setWorking(true);
    env_.settings->set(wantedKey, false);
    // Polling stops before the link closes; a poll still active would call proxy() and open a new
    // link to the helper being removed.
    stopPolling();
    if (connection_) {
        connection_->invalidate();
        connection_.reset();
    }
    env_.registration->unregisterService([this] {
        env_.main->post([this] {
            setState({State::Kind::notInstalled, {}});
            setWorking(false);
        });
    });
}

void HelperClient::repair(std::function<void()> done)
{
    if (!helperCanServeThisApp()) {
        if (done)
            done();
        return;
    }
    setWorking(true);
    if (connection_) {
        connection_->invalidate();
        connection_.reset();
    }
    // Takes the registration away, waits a second, registers again and then checks with growing
    // waits. Nothing between here and the post reads or writes the client's state, since these
    // steps run on other threads.
    env_.registration->unregisterService([this, done] {
        env_.scheduler->after(1, [this, done] {
            env_.registration->registerService([this, done] {
                env_.main->post([this, done] { repairStep(0, done); });
            });
        });
    });
}

void HelperClient::repairStep(std::size_t wait, std::function<void()> done)
{
    // The index doubles as the attempt count: 0 to 3 wait 0.5, 1, 2 and 4 seconds, and 4 means the
    // waits are used up.
    if (wait == std::size(repairWaits)) {
        finishRepair(done);
        return;
    }
    env_.scheduler->after(repairWaits[wait], [this, wait, done] {
        env_.main->post([this, wait, done] {
            // Without an enabled unit a hello could only fail, so this attempt is spent without
            // one.
            if (env_.registration->status() != HelperRegistration::Status::enabled) {
                repairStep(wait + 1, done);
                return;
            }
            // Each failed hello still sets a broken or outdated state, so observers may see one
            // while isWorking() stays true and further attempts follow.
            hello([this, wait, done](bool running) {
                if (running) {
                    setWorking(false);
                    if (done)
                        done();
                } else {
                    repairStep(wait + 1, done);
                }
            });
        });
    });
}

void HelperClient::finishRepair(std::function<void()> done)
{
    // If the unit is enabled this only starts one more hello, so the test below sees the state the
    // last attempt left. The answer comes later and can still replace the sentence set here.
    refresh();
    if (state_.kind != State::Kind::running && state_.kind != State::Kind::needsApproval)
        setState(State::broken(tr("Install the helper again and enter your password when asked, then come back.")));
    setWorking(false);
    if (done)
        done();
}

// ---- Calls

std::shared_ptr<HelperConnection> HelperClient::proxy()
{
    if (connection_)
        return connection_;
    // A build without a team of its own talks to nobody.
    if (!env_.ownTeam() || !env_.connect)
        return nullptr;
    // The callback must know its link before connect() has returned it, so it gets this holder,
    // filled in below. It is weak because the link owns the callback; a strong pointer would keep
    // the link alive forever.
    auto holder = std::make_shared<std::weak_ptr<HelperConnection>>();
    // Copied so that the callback, which runs on another thread, doesn't read env_.
    MainExecutor* main = env_.main;
    // The link outlives nothing of ours: its end is handed to the main thread, which forgets it only if it is
    // still the current connection.
    std::shared_ptr<HelperConnection> link = env_.connect([this, main, holder] {
        main->post([this, holder] {
            if (auto ended = holder->lock(); ended && ended == connection_)
                connection_.reset();
        });
    });
    *holder = link;
    // A failed connect stores null, so the next call tries again.
    connection_ = link;
    return link;
}

void HelperClient::ask(HelperRequest request, std::function<void(std::optional<HelperReply>)> done)
{
    // Shared by the reply and the deadline, which race on different threads. exchange() returns
    // false only to the first of them, and that one alone posts a result.
    auto once = std::make_shared<std::atomic<bool>>(false);
    MainExecutor* main = env_.main;
    auto finish = [once, main, done](std::optional<HelperReply> reply) {
        if (once->exchange(true))
            return; // a late reply, a second error or the deadline after an answer: dropped
        main->post([done, reply = std::move(reply)]() mutable { done(std::move(reply)); });
    };
    std::shared_ptr<HelperConnection> link = proxy();
    if (!link) {
        finish(std::nullopt);
        return;
    }
    // Armed before sending, so that a send that blocks or fails can't leave the call without a
    // deadline. When it passes, the request is not withdrawn: the link keeps it until a reply
    // comes or the link ends.
    env_.scheduler->after(callDeadline, [finish] { finish(std::nullopt); });
    link->send(request, finish);
}

void HelperClient::fanStatus(std::function<void(std::optional<FanStatusWire>)> done)
{
    ask(HelperRequest::simple(0, HelperOperation::fanStatus), [done](std::optional<HelperReply> reply) {
        // No reply, a reply without text and text that doesn't decode all reach the caller as
        // nothing.
        std::optional<std::string> data = reply ? reply->text(0) : std::nullopt;
        done(data ? FanStatusWire::decode(*data) : std::nullopt);
    });
}

void HelperClient::holdFans(double share, double leaseSeconds, std::function<void(Message)> done)
{
    // An unanswered call gets a sentence of its own; otherwise the helper's text is passed on, or
    // nothing if it sent none.
    ask(HelperRequest::holdFans(0, share, leaseSeconds), [done](std::optional<HelperReply> reply) {
        if (!reply)
            done(tr("The helper didn't answer, so the fans stay with macOS."));
        else
            done(reply->text(0));
    });
}

void HelperClient::releaseFans(std::function<void(Message)> done)
{
    ask(HelperRequest::simple(0, HelperOperation::releaseFans), [done](std::optional<HelperReply> reply) {
        if (!reply)
            done("The helper didn't answer. It gives the fans back by itself within 30 seconds.");
        else
            done(reply->text(0));
    });
}

void HelperClient::releaseFansNow()
{
    // No connection is opened for it; a stalled helper cannot hold up quitting for more than the deadline.
    if (!connection_)
        return;
    // Goes past ask(), whose completion would be posted to the main thread that is blocked here.
    connection_->sendAndWait(HelperRequest::simple(0, HelperOperation::releaseFans), releaseAtQuitDeadline);
}

// ---- Polling

void HelperClient::startPolling()
{
    if (polling_)
        return;
    polling_ = true;
    // A new generation disowns timers and replies of earlier runs. Starting gives 1, stopping 2
    // and starting again 3, so a timer left from run 1 finds a mismatch and ends.
    pollOnce(++pollGeneration_);
}

void HelperClient::pollOnce(std::uint64_t generation)
{
    ask(HelperRequest::simple(0, HelperOperation::allProcessStats), [this, generation](std::optional<HelperReply> reply) {
        // Returning before the timer is set ends the chain of a stopped poll.
        if (generation != pollGeneration_)
            return;
        if (std::optional<std::string> data = reply ? reply->text(0) : std::nullopt)
            if (auto batch = ProcessStatsWire::decodeBatch(*data); batch && onStats_)
                onStats_(std::move(*batch));
        // Counted from the end of the call, so polls of one run never overlap. With a silent
        // helper they start about 8 seconds apart: the 3-second deadline plus this wait. A failed
        // poll doesn't stop the chain.
        env_.scheduler->after(pollInterval, [this, generation] {
            // Checked again on the main thread, because polling may have stopped during the wait.
            env_.main->post([this, generation] {
                if (generation == pollGeneration_)
                    pollOnce(generation);
            });
        });
    });
}

void HelperClient::stopPolling()
{
    polling_ = false;
    ++pollGeneration_;
    // An empty batch tells the receiver that the old counters no longer hold. It is sent even if
    // no poll was running.
    if (onStats_)
        onStats_({});
}

void HelperClient::openApprovalSettings()
{
    if (env_.registration)
        env_.registration->openApprovalSettings();
}

} // namespace quorvel
