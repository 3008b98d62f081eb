/*
 * Changes a timer's table entry and its deadline together, under a mutex the caller already holds,
 * and wakes the worker after arming so that it recomputes its sleep.
 */
#include "Platform/Dispatch/QueueCore.hpp"

#include <time.h>

namespace quorvel::dispatch {

std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void QueueCore::armTimer(std::uint64_t id, std::int64_t deadline, std::int64_t interval, std::int64_t leeway)
{
    auto found = timers.find(id);
    if (found == timers.end() || stopping)
        return;
    ++found->second.generation; // a fire queued under the old schedule no longer runs
    found->second.firePending = false;
    schedule.set(id, deadline, interval, leeway);
    wake.notify_one();
}

void QueueCore::cancelTimer(std::uint64_t id)
{
    // A fire already on the ready list stays there; the worker drops it when it finds no entry for
    // the id.
    schedule.remove(id);
    timers.erase(id);
}

} // namespace quorvel::dispatch
