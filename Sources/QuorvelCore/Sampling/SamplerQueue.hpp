#pragma once
// The one queue that touches the sampler's state, with its repeating timer and its delayed work. The app
// runs it on a serial dispatch queue; tests drive a manual one by hand so the schedule is checked without
// waiting.

#include <functional>
#include <memory>

namespace quorvel {

class SamplerQueue {
public:
    class Timer {
    public:
        virtual ~Timer() = default;
        // First fire `delay` seconds from now, then every `interval`, each at most `leeway` seconds late.
        virtual void schedule(double delay, double interval, double leeway) = 0;
        // No fire starts after this returns.
        virtual void cancel() = 0;
    };

    virtual ~SamplerQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    virtual void asyncAfter(double seconds, std::function<void()> work) = 0;
    virtual std::unique_ptr<Timer> makeTimer(std::function<void()> handler) = 0;
    // Runs `work` on the queue and waits for it. Never called from the queue itself.
    virtual void sync(std::function<void()> work) = 0;
    // Runs what was handed in, drops delayed work and timers, and stops.
    virtual void shutdown() = 0;
};

// The queue on its own thread ("app.quorvel.sampler", utility priority).
std::unique_ptr<SamplerQueue> makeDispatchSamplerQueue();

} // namespace quorvel
