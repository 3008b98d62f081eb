#pragma once
// Reads and drives the fans through the SMC, the only code that writes fan keys. Every hold lives under a
// lease: a hold that is not renewed ends by itself, and the fans also go back to the system before sleep, on
// SIGTERM, when the helper exits idle and when it starts (putting back what an earlier run left behind).
// Whoever holds them, the fans stay safe: with no temperature to go by, no fan runs slower than it did under
// automatic control; a sensor at its critical limit hands them back at once; and a hold ends when its user
// may no longer change the fans (their session stopped being the active one).
//
// All fan state, and every SMC call, lives on one serial queue; the public calls run their work there
// synchronously and may be made from any thread.

#include "Platform/Dispatch/SerialQueue.hpp"
#include "Platform/SMC/SMCClient.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelShared/FanRecords.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quorvel {

class FanController {
public:
    struct Environment {
        // Every SMC call goes through this client, on the fan queue only.
        SMCClient* smc = nullptr;
        const Clock* clock = &SystemClock::shared();
        // Writes happen only as root; tests pretend.
        uid_t uid = 0;
        // The hottest sensor temperature in °C, strictly between 0 and 130; absent when none.
        std::function<std::optional<double>()> hottestCelsius;
        // Whether some sensor reads at or above its own critical limit.
        std::function<bool()> criticalHeat;
        // Whether the user who holds the fans may still change them; asked on every beat.
        std::function<bool(uid_t holder)> holderMayKeep;
        // Marks the helper as busy for its idle exit.
        std::function<void()> touchIdle;
        // Puts back fan modes that an earlier run saved and left behind (the hwmon backend's state file).
        std::function<void()> restoreSavedModes;
        // The real one-second timer while a lease is held; tests call tick() themselves.
        bool timer = true;
    };

    explicit FanController(Environment environment);
    ~FanController();
    FanController(const FanController&) = delete;
    FanController& operator=(const FanController&) = delete;

    FanStatusWire status();
    // Holds every fan at `share` of its range for the lease, for `holder`; absent on success, else a sentence.
    std::optional<std::string> hold(double share, double leaseSeconds, uid_t holder = 0);
    // Gives the fans back; absent on success, else a sentence.
    std::optional<std::string> release();
    bool isHolding();
    // At start, as root: gives back what an earlier run left in manual mode.
    void recoverOnStart();
    // Runs `step` on the fan queue, so no hold can slip in while it runs; `step` is told whether a lease is
    // held and may release (with releaseOnQueue) and end the process.
    void exclusively(const std::function<void(bool holding)>& step);
    // For `exclusively` steps and shutdown paths already on the queue.
    std::optional<std::string> releaseOnQueue();

    // One beat of the lease timer: release when the lease is over, else apply the share again.
    void tick();

    // The hottest sensor from csi_hid_temperatures, ignoring readings of 0 °C or less and 130 °C or more.
    static std::optional<double> hottestSensorCelsius();

private:
    FanStatusWire readStatus();
    std::optional<std::string> holdLocked(double share, double leaseSeconds, uid_t holder);
    void noteAutomaticSpeeds(const FanStatusWire& status);
    double lowestWithoutHeat(const FanReading& fan) const;
    std::optional<std::string> releaseLocked();
    std::optional<std::string> applyLocked();
    void startTimer();
    bool write(const std::string& key, double value);
    std::optional<double> readNumber(const std::string& key);
    std::optional<std::int64_t> readWhole(const std::string& key);
    void touch();
    template <class Work> auto onQueue(Work work) -> decltype(work());

    Environment env_;
    SerialQueue queue_{"app.vennicot.helper.fans"};
    std::unique_ptr<QueueTimer> timer_;
    std::optional<double> leaseUntil_;
    double share_ = 0;
    uid_t holder_ = 0;
    // Each fan's speed under automatic control when the hold took it; the floor while no temperature reads.
    std::map<std::int64_t, double> automaticRpm_;
    std::optional<double> unlockedAt_;
    // The result code of the last failed write: the SMC's own, or localRefusal.
    int failureCode_ = 0;
    // A speed write that failed on a timer beat, kept for the next hold to report.
    std::optional<std::string> tickFailure_;
};

// The result code of a write refused before it reached the SMC (a type it cannot encode, a size mismatch),
// so the sentence never claims "code 0".
inline constexpr int localRefusal = 255;

} // namespace quorvel
