/*
 * Keeps one mutex-guarded uptime that touch() overwrites and secondsIdle() measures from.
 */
#include "QuorvelHelper/IdleExit.hpp"

namespace quorvel {

void IdleExit::touch()
{
    std::lock_guard lock(mutex_);
    last_ = clock_.uptime();
}

double IdleExit::secondsIdle()
{
    std::lock_guard lock(mutex_);
    double now = clock_.uptime();
    // Never touched yet: counting starts now, so this call returns 0.
    if (!last_)
        last_ = now;
    return now - *last_;
}

} // namespace quorvel
