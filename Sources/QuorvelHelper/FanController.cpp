/*
 * Holds the fans at a share of their range for as long as a lease lasts, then returns them to
 * automatic control. A hold unlocks the fans where an unlock key exists, starts the timer and
 * applies the speed; each beat of tick then checks the lease and its holder and writes the speed
 * again. Failures, critical heat and expiry all end in releaseLocked. Functions named Locked
 * expect to be on the fan queue already, which onQueue arranges, and that queue is what guards the
 * shared state.
 */
#include "QuorvelHelper/FanController.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/SMC/SMCValue.hpp"
#include "Platform/Sensors/TemperatureSensors.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>

namespace quorvel {
namespace {

// Caps the fan loops of both readStatus and releaseLocked, and keeps the index to one digit, so
// every fan key has the four characters an SMC key needs.
constexpr int maxFans = 4;
constexpr double unlockSettleSeconds = 3;

// Fan 0 with suffix "Ac" gives "F0Ac"; fans count from zero here, while messages show the index
// plus one.
std::string fanKey(std::int64_t fan, const char* suffix)
{
    return "F" + std::to_string(fan) + suffix;
}

} // namespace

FanController::FanController(Environment environment) : env_(std::move(environment))
{
    // The default heat check comes only with the default temperature source: a caller that
    // supplies its own temperatures and no criticalHeat runs without that check.
    if (!env_.hottestCelsius) {
        env_.hottestCelsius = hottestSensorCelsius;
        if (!env_.criticalHeat)
            env_.criticalHeat = sharedSensorsAtCritical;
    }
}

FanController::~FanController()
{
    // Done in the destructor's body, while the members that queued work uses still exist.
    queue_.shutdown();
}

template <class Work> auto FanController::onQueue(Work work) -> decltype(work())
{
    using Result = decltype(work());
    // Work already on the queue runs directly; waiting for the queue from inside it would never
    // end.
    if (queue_.isCurrent())
        return work();
    std::promise<Result> promise;
    auto future = promise.get_future();
    // Capturing by reference holds up because the caller blocks on the future until the work has
    // set its result, so work and promise outlive the block.
    queue_.async([&] {
        if constexpr (std::is_void_v<Result>) {
            work();
            promise.set_value();
        } else {
            promise.set_value(work());
        }
    });
    return future.get();
}

FanStatusWire FanController::status()
{
    return onQueue([this] { return readStatus(); });
}

std::optional<std::string> FanController::hold(double share, double leaseSeconds, uid_t holder)
{
    return onQueue([&] { return holdLocked(share, leaseSeconds, holder); });
}

std::optional<std::string> FanController::release()
{
    return onQueue([this] {
        // An explicit release also drops a failure left by a beat, so the next hold starts anew
        // instead of reporting it. releaseOnQueue leaves it in place.
        tickFailure_.reset();
        return releaseLocked();
    });
}

bool FanController::isHolding()
{
    return onQueue([this] { return leaseUntil_.has_value(); });
}

void FanController::recoverOnStart()
{
    if (env_.uid != 0)
        return;
    onQueue([this] {
        // Saved modes go back first; releaseLocked then switches any fan still in manual mode to
        // automatic. It needs no lease to do so.
        if (env_.restoreSavedModes)
            env_.restoreSavedModes();
        releaseLocked();
    });
}

void FanController::exclusively(const std::function<void(bool holding)>& step)
{
    onQueue([&] { step(leaseUntil_.has_value()); });
}

std::optional<std::string> FanController::releaseOnQueue()
{
    return onQueue([this] { return releaseLocked(); });
}

void FanController::tick()
{
    onQueue([this] {
        if (!leaseUntil_)
            return;
        // The lease is over at the very second it names. Without a holderMayKeep callback, time
        // alone ends the hold.
        if (env_.clock->uptime() >= *leaseUntil_ || (env_.holderMayKeep && !env_.holderMayKeep(holder_))) {
            releaseLocked();
            return;
        }
        // A beat has no caller to answer, so the sentence waits for the next holdLocked to return
        // it.
        if (std::optional<std::string> failure = applyLocked())
            tickFailure_ = failure;
        touch();
    });
}

std::optional<double> FanController::hottestSensorCelsius()
{
    // Allocated once: the timer reads temperatures every second.
    static std::array<csi_temp, 64> temperatures{};
    int count = csi_hid_temperatures(temperatures.data(), static_cast<int>(temperatures.size()));
    std::optional<double> hottest;
    // The count is capped at the buffer's size so that a larger one can't lead past its end.
    for (int i = 0; i < std::min(count, 64); ++i) {
        double celsius = temperatures[i].celsius;
        if (celsius > 0 && celsius < 130 && (!hottest || celsius > *hottest))
            hottest = celsius;
    }
    return hottest;
}

void FanController::touch()
{
    if (env_.touchIdle)
        env_.touchIdle();
}

std::optional<double> FanController::readNumber(const std::string& key)
{
    return env_.smc ? env_.smc->readNumber(key) : std::nullopt;
}

// A whole number read from a key: truncated toward zero; not finite or beyond 64 bits counts as unreadable.
std::optional<std::int64_t> FanController::readWhole(const std::string& key)
{
    std::optional<double> value = readNumber(key);
    // The bound is 2^63: that value itself doesn't fit in 64 signed bits, while -2^63 does, hence
    // the uneven comparisons. Casting a value outside them would be undefined.
    if (!value || !std::isfinite(*value) || *value >= 9.2233720368547758e18 || *value < -9.2233720368547758e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*value));
}

FanStatusWire FanController::readStatus()
{
    FanStatusWire status;
    std::optional<std::int64_t> count = readWhole("FNum");
    if (!count || *count < 1) {
        status.problem = tr("This Mac has no fans.");
        return status;
    }
    // A fan missing any of its three speeds is left out, so the list can have gaps: use a
    // reading's index, not its position, to build keys.
    for (std::int64_t i = 0; i < std::min<std::int64_t>(*count, maxFans); ++i) {
        auto rpm = readNumber(fanKey(i, "Ac"));
        auto min = readNumber(fanKey(i, "Mn"));
        auto max = readNumber(fanKey(i, "Mx"));
        if (!rpm || !min || !max)
            continue;
        status.fans.push_back(FanReading{i, *rpm, *min, *max, readWhole(fanKey(i, "Md")), readNumber(fanKey(i, "Tg"))});
    }
    status.hasUnlockKey = env_.smc && env_.smc->keyInfo("Ftst").has_value();
    status.leaseActive = leaseUntil_.has_value();
    if (status.hasUnlockKey)
        status.unlockValue = readWhole("Ftst");
    // The first problem that applies is the one reported, and a single fan without a readable mode
    // is enough to report one.
    if (status.fans.empty())
        status.problem = tr("This Mac's fans can't be read.");
    else if (std::any_of(status.fans.begin(), status.fans.end(), [](const FanReading& f) { return !f.mode; }))
        status.problem = tr("This Mac doesn't let its fan mode be read, so Quorvel leaves the fans to macOS.");
    else if (env_.uid != 0)
        status.problem = "The helper isn't running with the rights it needs.";
    return status;
}

std::optional<std::string> FanController::holdLocked(double share, double leaseSeconds, uid_t holder)
{
    // A speed the fans refused on a timer beat is this hold's answer: the fans already went back, and a
    // fresh unlock must not make it look as if they had taken it.
    if (tickFailure_) {
        std::optional<std::string> failure = std::move(tickFailure_);
        tickFailure_.reset();
        return failure;
    }
    FanStatusWire status = readStatus();
    if (!status.canControl())
        return status.problem.value_or(tr("This Mac's fans can't be controlled."));
    // Has to come before the clamp below, which would let a NaN through.
    if (!std::isfinite(share))
        return "That isn't a fan speed.";
    if (env_.criticalHeat && env_.criticalHeat()) {
        releaseLocked();
        return tr("This Mac is too hot for a set fan speed, so the fans are back with macOS.");
    }
    // Noted only when a hold begins. On a renewal the fans are already in manual mode, so noting
    // again would wipe the automatic speeds that lowestWithoutHeat relies on.
    if (!leaseUntil_)
        noteAutomaticSpeeds(status);
    share_ = std::clamp(share, 0.0, 1.0);
    holder_ = holder;
    leaseUntil_ = env_.clock->uptime() + FanRules::lease(leaseSeconds);
    touch();
    // A set unlockedAt_ means the key was already written for this hold, so renewals neither write
    // it again nor restart the settling time.
    if (status.hasUnlockKey && !unlockedAt_) {
        if (!write("Ftst", 1)) {
            // Copied first, because the writes in releaseLocked overwrite failureCode_.
            int code = failureCode_;
            releaseLocked();
            return trf("This Mac refused to unlock its fans (code %lld), so they stay with macOS.", code);
        }
        unlockedAt_ = env_.clock->uptime();
    }
    startTimer();
    // Just after an unlock this returns success before any speed is written; a beat past the
    // settling time does that.
    return applyLocked();
}

std::optional<std::string> FanController::applyLocked()
{
    // The fans take manual targets only a while after the unlock; a later beat applies the speed.
    if (unlockedAt_ && env_.clock->uptime() - *unlockedAt_ < unlockSettleSeconds)
        return std::nullopt;
    if (env_.criticalHeat && env_.criticalHeat()) {
        releaseLocked();
        return tr("This Mac is too hot for a set fan speed, so the fans are back with macOS.");
    }
    std::optional<double> hottest = env_.hottestCelsius();
    FanStatusWire status = readStatus();
    // Limits are read afresh on each call, and mode and target are both written again. A fan for
    // which FanRules gives no target is skipped.
    for (const FanReading& fan : status.fans) {
        double requested = FanRules::rpm(share_, fan.min, fan.max);
        std::optional<double> target = FanRules::target(requested, fan.min, fan.max, hottest);
        if (!target)
            continue;
        // Without a temperature nobody can tell that a slower fan is safe.
        if (!hottest)
            target = std::max(*target, lowestWithoutHeat(fan));
        // Manual mode goes first; if it is refused the target isn't tried, so failureCode_ belongs
        // to the write that failed. One refusal gives back all the fans, including those already
        // set.
        if (!write(fanKey(fan.index, "Md"), 1) || !write(fanKey(fan.index, "Tg"), *target)) {
            int code = failureCode_;
            releaseLocked();
            return trf("This Mac refused the fan speed (code %lld), so the fans are back with macOS.", code);
        }
    }
    return std::nullopt;
}

// Ends the hold before touching the SMC, so timer and lease are gone even if a write below fails.
// Only fans that read as manual are written; an unreadable mode is left alone. When several fans
// fail, the message names the last one.
std::optional<std::string> FanController::releaseLocked()
{
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    leaseUntil_.reset();
    automaticRpm_.clear();
    if (env_.uid != 0)
        return std::nullopt;
    std::optional<std::int64_t> count = readWhole("FNum");
    if (!count)
        return std::nullopt;
    std::optional<std::string> message;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(*count, maxFans); ++i) {
        std::optional<std::int64_t> mode = readWhole(fanKey(i, "Md"));
        if (mode == 1 && !write(fanKey(i, "Md"), 0))
            message = "Fan " + std::to_string(i + 1) + " didn't go back to automatic (code " +
                      std::to_string(failureCode_) + ").";
    }
    // The write stands before the test of message, so the unlock is cleared even after a fan
    // failed; only its own failure sentence gives way to the fan's.
    if (env_.smc && env_.smc->keyInfo("Ftst") && readWhole("Ftst") == 1 && !write("Ftst", 0) && !message)
        message = "The fan unlock didn't clear (code " + std::to_string(failureCode_) + ").";
    unlockedAt_.reset();
    return message;
}

void FanController::noteAutomaticSpeeds(const FanStatusWire& status)
{
    // Starts empty so that no speed from an earlier hold can serve as a floor; fans not in mode 0
    // get no entry.
    automaticRpm_.clear();
    for (const FanReading& fan : status.fans)
        if (fan.mode == 0 && std::isfinite(fan.rpm))
            automaticRpm_[fan.index] = fan.rpm;
}

double FanController::lowestWithoutHeat(const FanReading& fan) const
{
    // A fan found under manual control (not by this hold) has no automatic speed to go by: it runs at full.
    auto automatic = automaticRpm_.find(fan.index);
    // The cap keeps the floor within the fan's range: 6100 noted against a maximum of 6000 gives
    // 6000.
    return automatic == automaticRpm_.end() ? fan.max : std::min(automatic->second, fan.max);
}

void FanController::startTimer()
{
    // Renewals keep the running timer, so its beat isn't pushed back each time.
    if (timer_ || !env_.timer)
        return;
    timer_ = queue_.makeTimer([this] { tick(); });
    timer_->schedule(1, 1, 0);
}

// Asks the SMC for the key's type and size, encodes the value to match and refuses if the lengths
// differ. Every path sets failureCode_, success included, so a caller has to read it before the
// next write.
bool FanController::write(const std::string& key, double value)
{
    if (!env_.smc) {
        failureCode_ = localRefusal;
        return false;
    }
    std::optional<SMCClient::KeyInfo> info = env_.smc->keyInfo(key);
    if (!info) {
        failureCode_ = env_.smc->lastResult();
        return false;
    }
    std::optional<std::vector<std::uint8_t>> bytes = smc_value::encode(info->type, value);
    if (!bytes || bytes->size() != info->size) {
        failureCode_ = localRefusal;
        return false;
    }
    bool written = env_.smc->writeRaw(key, bytes->data(), info->size);
    failureCode_ = env_.smc->lastResult();
    return written;
}

} // namespace quorvel
