#pragma once
// How code off the main thread hands results to it. The app posts through its event loop; tests use
// ManualMainExecutor and run the posted work when they choose.

#include <functional>

namespace quorvel {

class MainExecutor {
public:
    virtual ~MainExecutor() = default;
    // Runs `work` on the main thread, after the work posted before it. Callable from any thread.
    virtual void post(std::function<void()> work) = 0;
};

} // namespace quorvel
