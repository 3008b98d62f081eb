/*
 * Swaps the pending queue out under the lock and runs the batch unlocked, so posted work can
 * itself call post without deadlocking, and its additions land in the emptied queue.
 */
#include "Platform/Dispatch/ManualMainExecutor.hpp"

namespace quorvel {

void ManualMainExecutor::post(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

std::size_t ManualMainExecutor::runPending()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& work : batch)
        work();
    return batch.size();
}

std::size_t ManualMainExecutor::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return pending_.size();
}

} // namespace quorvel
