#pragma once
// A timer whose handler runs on one serial queue. It starts disarmed; `schedule` arms or re-arms it, and
// `cancel` (or destroying it) stops it for good.

#include <atomic>
#include <cstdint>
#include <memory>

namespace quorvel {

namespace dispatch {
struct QueueCore;
}

class QueueTimer {
public:
    QueueTimer(std::weak_ptr<dispatch::QueueCore> core, std::uint64_t id);
    ~QueueTimer();
    QueueTimer(const QueueTimer&) = delete;
    QueueTimer& operator=(const QueueTimer&) = delete;

    // Fires first `delay` seconds from now, then every `interval` seconds (0 = only once). The queue may fire
    // it up to `leeway` seconds late to serve several deadlines with one wake-up. Re-arming replaces the
    // earlier schedule, including a fire that is due but has not started yet.
    void schedule(double delay, double interval = 0, double leeway = 0);

    // No fire starts after this returns; a handler already running finishes. Final: the timer stays off.
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    std::weak_ptr<dispatch::QueueCore> core_;
    std::uint64_t id_;
    std::atomic<bool> cancelled_{false};
};

} // namespace quorvel
