#pragma once
// One named thread that runs work in the order it was handed in, plus delayed work and repeating timers on
// CLOCK_MONOTONIC. Owners such as the sampler and the history recorder keep all their state on one queue and
// so need no locks of their own.

#include "Platform/Dispatch/QueueTimer.hpp"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quorvel {

namespace dispatch {
struct QueueCore;
}

class SerialQueue {
public:
    // `utility` lowers the thread's scheduling priority, for background work the person is not waiting on.
    enum class Priority { standard, utility };

    explicit SerialQueue(std::string label, Priority priority = Priority::standard);
    // Shuts down (see shutdown()).
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;

    // Runs `work` after everything handed in before it.
    void async(std::function<void()> work);
    // Runs `work` once, no sooner than `seconds` from now.
    void asyncAfter(double seconds, std::function<void()> work);
    // A disarmed timer whose `handler` runs on this queue; see QueueTimer.
    std::unique_ptr<QueueTimer> makeTimer(std::function<void()> handler);

    // True when called from work running on this queue.
    bool isCurrent() const;

    // Blocks until everything handed in and everything already due has run. Later deadlines are not waited
    // for. Returns at once when called from the queue itself.
    void drain();

    // Runs the work already handed in, drops delayed work and timers, and stops the thread. Work handed in
    // afterwards is dropped. Called from the queue itself it only asks the thread to stop after the current
    // work.
    void shutdown();

private:
    std::shared_ptr<dispatch::QueueCore> core_;
    std::thread thread_;
};

} // namespace quorvel
