/*
 * Reads the system's clocks as seconds in a double: the SystemClock readings share one helper and
 * differ only in the clock id they pass. The local time of day is formatted separately, from
 * std::time.
 */
#include "QuorvelCore/Clock/Clock.hpp"

#include <ctime>
#include <time.h>

namespace quorvel {

namespace {

double secondsOf(clockid_t id)
{
    timespec ts{};
    // A failed read is reported as 0.0, not as an error.
    if (clock_gettime(id, &ts) != 0)
        return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

double SystemClock::uptime() const
{
    return secondsOf(CLOCK_MONOTONIC);
}

double SystemClock::now() const
{
    return secondsOf(CLOCK_REALTIME);
}

double SystemClock::threadCPU() const
{
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

const SystemClock& SystemClock::shared()
{
    static const SystemClock clock;
    return clock;
}

std::string localTimeOfDay()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%X", &local);
    return text;
}

} // namespace quorvel
