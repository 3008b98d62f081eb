/*
 * Forwards arming and cancelling to the shared queue state, which it reaches only by briefly
 * locking a weak pointer; once that state is gone, both do nothing.
 */
#include "Platform/Dispatch/QueueTimer.hpp"

#include "Platform/Dispatch/QueueCore.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Seconds to nanoseconds, with negative, NaN and absurdly large values clamped rather than overflowing.
std::int64_t toNanoseconds(double seconds)
{
    // Written as a negation so that NaN, which compares false, also gives 0; 0.25 gives
    // 250,000,000.
    if (!(seconds > 0))
        return 0;
    constexpr double limit = 1e18; // about 31 years
    return static_cast<std::int64_t>(std::min(seconds * 1e9, limit));
}

} // namespace

QueueTimer::QueueTimer(std::weak_ptr<dispatch::QueueCore> core, std::uint64_t id)
    : core_(std::move(core)), id_(id)
{
}

QueueTimer::~QueueTimer()
{
    cancel();
}

void QueueTimer::schedule(double delay, double interval, double leeway)
{
    if (cancelled_)
        return;
    auto core = core_.lock();
    if (!core)
        return;
    // If cancel slips in after the check above, it has erased the timer's entry, and armTimer
    // ignores unknown ids.
    std::lock_guard lock(core->mutex);
    std::int64_t deadline = dispatch::monotonicNanoseconds() + toNanoseconds(delay);
    core->armTimer(id_, deadline, toNanoseconds(interval), toNanoseconds(leeway));
}

void QueueTimer::cancel()
{
    if (cancelled_.exchange(true))
        return;
    auto core = core_.lock();
    if (!core)
        return;
    std::lock_guard lock(core->mutex);
    core->cancelTimer(id_);
}

} // namespace quorvel
