#pragma once
// Delayed work for the helper client: call deadlines, the statistics poll and the repair waits. The app runs
// it on a serial queue; tests move time by hand.

#include "Platform/Dispatch/SerialQueue.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace quorvel {

class HelperScheduler {
public:
    virtual ~HelperScheduler() = default;
    // Runs `work` once, no sooner than `seconds` from now, on some thread of the scheduler's.
    virtual void after(double seconds, std::function<void()> work) = 0;
};

class QueueHelperScheduler final : public HelperScheduler {
public:
    void after(double seconds, std::function<void()> work) override { queue_.asyncAfter(seconds, std::move(work)); }

private:
    SerialQueue queue_{"app.quorvel.helper"};
};

// Time that moves only when told to.
class ManualHelperScheduler final : public HelperScheduler {
public:
    void after(double seconds, std::function<void()> work) override
    {
        std::lock_guard lock(mutex_);
        due_.emplace(std::make_pair(now_ + seconds, next_++), std::move(work));
    }
    // Moves time forward, running what falls due in order.
    void advance(double seconds)
    {
        double until;
        {
            std::lock_guard lock(mutex_);
            until = now_ + seconds;
        }
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (due_.empty() || due_.begin()->first.first > until) {
                    now_ = until;
                    return;
                }
                now_ = due_.begin()->first.first;
                work = std::move(due_.begin()->second);
                due_.erase(due_.begin());
            }
            work();
        }
    }
    std::size_t pendingCount()
    {
        std::lock_guard lock(mutex_);
        return due_.size();
    }

private:
    std::mutex mutex_;
    double now_ = 0;
    unsigned long next_ = 0;
    std::map<std::pair<double, unsigned long>, std::function<void()>> due_;
};

} // namespace quorvel
