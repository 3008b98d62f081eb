/*
 * Drives the fans by repeating one cycle: read the context, ask the helper for a hold, refresh the
 * status, sleep, start again. Each step is started by the answer to the one before, so a loop has
 * at most one call of its own under way. Changing mode, letting go and quitting all raise loop_,
 * and a step that carries an older number stops at its next check. The policy is read from the
 * settings at construction and written back by update.
 */
#include "QuorvelApp/Helper/FanControl.hpp"

#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>

namespace quorvel {

FanCalls FanCalls::of(HelperClient& client)
{
    FanCalls calls;
    // The client is captured by reference, so it must outlive the returned calls and every copy of
    // them.
    calls.hold = [&client](double share, double lease, std::function<void(Message)> done) {
        client.holdFans(share, lease, std::move(done));
    };
    calls.release = [&client](std::function<void(Message)> done) { client.releaseFans(std::move(done)); };
    calls.status = [&client](std::function<void(std::optional<FanStatusWire>)> done) {
        client.fanStatus(std::move(done));
    };
    calls.releaseNow = [&client] { client.releaseFansNow(); };
    return calls;
}

FanControl::FanControl(FanCalls helper, SettingsStore& defaults, MainExecutor& main, HelperScheduler& scheduler)
    : helper_(std::move(helper)), defaults_(defaults), main_(main), scheduler_(scheduler),
      policy_(loadPolicy(defaults))
{
}

FanPolicy FanControl::loadPolicy(const SettingsStore& defaults)
{
    // Starts from the policy's defaults; a missing or unreadable curve leaves the default one in
    // place.
    FanPolicy policy;
    if (std::optional<json::Value> stored = defaults.object(curveKey)) {
        // A curve stored as text (as a launch argument gives it) is read as JSON too.
        std::optional<json::Value> value = stored;
        if (stored->is_string())
            value = json::parse(stored->get<std::string>());
        if (value)
            if (std::optional<FanCurve> curve = FanCurve::fromJson(*value))
                policy.curve = *curve;
    }
    policy.quietOnBattery = SettingKeys::fansQuietOnBattery.read(defaults);
    policy.coolWhileXcodeBuilds = SettingKeys::fansCoolWhileBuilding.read(defaults);
    return policy;
}

std::string FanControl::heatSentence(double celsius)
{
    // Rounded to the nearest whole degree, halves upwards: 86.5 is shown as 87.
    return trf("Your Mac reached %lld\u00B0, so Quorvel gave the fans back to macOS.", std::lround(celsius));
}

void FanControl::changed()
{
    if (onChange_)
        onChange_();
}

void FanControl::update(const std::function<void(FanPolicy&)>& change)
{
    // The change is tried on a copy, so an edit that alters nothing neither notifies nor writes. A
    // running curve loop needs no restart, since it reads policy_ anew in each cycle.
    FanPolicy copy = policy_;
    change(copy);
    if (copy == policy_)
        return;
    policy_ = copy;
    changed();
    defaults_.set(curveKey, policy_.curve.toJson());
    defaults_.set(quietOnBatteryKey, policy_.quietOnBattery);
    defaults_.set(coolWhileBuildingKey, policy_.coolWhileXcodeBuilds);
}

void FanControl::set(Mode mode, std::function<Context()> context)
{
    // Comes first so that the cycles below are handed the new number; answers still on their way
    // to the old loop then fail their check.
    cancelLoop();
    note_.reset();
    mode_ = mode;
    changed();
    switch (mode.kind) {
    case Mode::Kind::automatic:
        // Not a renewal loop: a later mode change does not cancel it.
        helper_.release([this](FanCalls::Message message) {
            note_ = std::move(message);
            changed();
            helper_.status([this](std::optional<FanStatusWire> status) {
                status_ = std::move(status);
                changed();
            });
        });
        break;
    case Mode::Kind::custom:
        customCycle(loop_, mode.share, std::move(context));
        break;
    case Mode::Kind::curve:
        curveCycle(loop_, CurveState{}, std::move(context));
        break;
    }
}

void FanControl::refreshStatusThen(std::uint64_t loop, std::function<void()> next)
{
    helper_.status([this, loop, next = std::move(next)](std::optional<FanStatusWire> status) {
        if (loop != loop_)
            return;
        status_ = std::move(status);
        changed();
        next();
    });
}

void FanControl::sleepThen(std::uint64_t loop, std::function<void()> next)
{
    // A cycle lasts 3 seconds plus the hold and status round trips, which leaves those about 7
    // seconds before the 10-second lease ends.
    scheduler_.after(renewSeconds, [this, loop, next = std::move(next)] {
        // The number is compared only after the hop to the main thread, because loop_ is a plain
        // integer that belongs to that thread.
        main_.post([this, loop, next] {
            if (loop == loop_)
                next();
        });
    });
}

void FanControl::customCycle(std::uint64_t loop, double share, std::function<Context()> context)
{
    if (loop != loop_)
        return;
    Context now = context();
    // Checked before the hold, so a reading at or above the limit is never followed by a renewal.
    // Without a reading the hold goes on.
    if (now.celsius && *now.celsius >= FanPolicy::handBackCelsius) {
        letGo(heatSentence(*now.celsius));
        return;
    }
    helper_.hold(share, leaseSeconds, [this, loop, share, context](FanCalls::Message message) {
        if (loop != loop_)
            return;
        // An empty message means the hold was granted; a text is the reason it was not, and
        // becomes the note.
        if (message) {
            letGo(std::move(message));
            return;
        }
        refreshStatusThen(loop, [this, loop, share, context] {
            sleepThen(loop, [this, loop, share, context] { customCycle(loop, share, context); });
        });
    });
}

void FanControl::curveCycle(std::uint64_t loop, CurveState state, std::function<Context()> context)
{
    if (loop != loop_)
        return;
    Context now = context();
    FanPolicy::Decision decision =
        policy_.decide(now.celsius, now.onBattery, now.xcodeBuilding, state.handedBackForHeat);
    auto next = [this, loop, context](CurveState state) {
        if (loop != loop_)
            return;
        refreshStatusThen(loop, [this, loop, state, context] {
            sleepThen(loop, [this, loop, state, context] { curveCycle(loop, state, context); });
        });
    };
    if (decision.kind == FanPolicy::Decision::Kind::hold) {
        helper_.hold(decision.share, leaseSeconds, [this, loop, decision, state, next](FanCalls::Message message) {
            if (loop != loop_)
                return;
            if (message) {
                letGo(std::move(message));
                return;
            }
            activity_ = Activity::following(decision.share, decision.reason);
            changed();
            CurveState after{false, decision};
            next(after);
        });
        return;
    }
    // Only the step from holding to handing back sends a release. For hold, hot, hot, that is one
    // release, in the second cycle; the third finds a previous decision that was not a hold.
    bool wasHolding = state.previous && state.previous->kind == FanPolicy::Decision::Kind::hold;
    if (wasHolding)
        helper_.release([](FanCalls::Message) {});
    activity_ = Activity::handedBack(decision.reason);
    changed();
    // Unlike the fixed speed, the curve keeps cycling after a hand-back, so it can take the fans
    // again once the policy decides to hold.
    next(CurveState{decision.reason == FanPolicy::Reason::hot, decision});
}

void FanControl::letGo(std::optional<std::string> message)
{
    cancelLoop();
    mode_ = Mode::automatic();
    activity_ = Activity{};
    note_ = std::move(message);
    changed();
    // The release's own answer is dropped, which keeps the sentence just placed in note_.
    helper_.release([this](FanCalls::Message) {
        helper_.status([this](std::optional<FanStatusWire> status) {
            status_ = std::move(status);
            changed();
        });
    });
}

void FanControl::releaseBeforeQuitting()
{
    if (mode_.kind == Mode::Kind::automatic)
        return;
    cancelLoop();
    mode_ = Mode::automatic();
    activity_ = Activity{};
    changed();
    helper_.releaseNow();
}

} // namespace quorvel
