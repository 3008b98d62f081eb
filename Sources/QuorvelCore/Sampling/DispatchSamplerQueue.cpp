// The sampler queue over a serial dispatch queue of its own.
#include "Platform/Dispatch/SerialQueue.hpp"
#include "QuorvelCore/Sampling/ForegroundSamplerQueue.hpp"
#include "QuorvelCore/Sampling/SamplerQueue.hpp"

#include <cstdio>
#include <future>

namespace quorvel {
namespace {

// Owns the queue's timer and passes calls straight through, so that users of SamplerQueue need not
// know the dispatch type.
class DispatchTimer final : public SamplerQueue::Timer {
public:
    explicit DispatchTimer(std::unique_ptr<QueueTimer> timer) : timer_(std::move(timer)) {}
    void schedule(double delay, double interval, double leeway) override
    {
        timer_->schedule(delay, interval, leeway);
    }
    void cancel() override { timer_->cancel(); }

private:
    std::unique_ptr<QueueTimer> timer_;
};

class DispatchSamplerQueue final : public SamplerQueue {
public:
    explicit DispatchSamplerQueue(SerialQueue::Priority priority) : queue_("app.quorvel.sampler", priority) {}

    void async(std::function<void()> work) override { queue_.async(std::move(work)); }
    void asyncAfter(double seconds, std::function<void()> work) override
    {
        queue_.asyncAfter(seconds, std::move(work));
    }
    std::unique_ptr<Timer> makeTimer(std::function<void()> handler) override
    {
        return std::make_unique<DispatchTimer>(queue_.makeTimer(std::move(handler)));
    }
    // Returns once the work has run, after whatever was queued before it, unless the caller is
    // already on the queue.
    void sync(std::function<void()> work) override
    {
        // Waiting here from the queue's own work would deadlock, since the serial queue could not
        // start the new work until the current one ended. So it runs in place.
        if (queue_.isCurrent()) {
            work();
            return;
        }
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        // Capturing by reference is sound because the wait below keeps work and done alive until
        // the promise is set.
        queue_.async([&] {
            // The caller waits for this, so it is told even when the work fails.
            try {
                work();
            } catch (...) {
                std::fprintf(stderr, "Quorvel: sampler work threw\n");
            }
            done.set_value();
        });
        finished.wait();
    }
    void shutdown() override { queue_.shutdown(); }

private:
    SerialQueue queue_;
};

} // namespace

// Differs from makeForegroundSamplerQueue in nothing but the priority.
std::unique_ptr<SamplerQueue> makeDispatchSamplerQueue()
{
    return std::make_unique<DispatchSamplerQueue>(SerialQueue::Priority::utility);
}

std::unique_ptr<SamplerQueue> makeForegroundSamplerQueue()
{
    return std::make_unique<DispatchSamplerQueue>(SerialQueue::Priority::standard);
}

} // namespace quorvel
