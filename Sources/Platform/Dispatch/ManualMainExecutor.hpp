#pragma once
// A main thread for tests: posted work waits until the test runs it, on the test's own thread.

#include "Platform/Dispatch/MainExecutor.hpp"

#include <cstddef>
#include <deque>
#include <mutex>

namespace quorvel {

class ManualMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> work) override;

    // Runs, in order, the work posted before this call; work that it posts in turn waits for the next call.
    // Returns how many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
};

} // namespace quorvel
