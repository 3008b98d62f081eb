/*
 * Scales kernel ticks to nanoseconds by a timebase that is read once and kept, and reads the
 * monotonic clock directly in nanoseconds.
 */
#include "QuorvelCore/Clock/MachTime.hpp"

#include <limits>

#include <time.h>

namespace quorvel::MachTime {

namespace {

// Linux reports CPU time in nanoseconds: the kernel's timebase is 1/1.
Timebase readKernelTimebase()
{
    return Timebase{1, 1};
}

} // namespace

Timebase corrected(Timebase reported)
{
    if (reported.denominator == 0)
        return Timebase{1, 1};
    return reported;
}

Timebase timebase()
{
    static const Timebase once = corrected(readKernelTimebase());
    return once;
}

std::uint64_t nanoseconds(std::uint64_t ticks, Timebase base)
{
    // Callers may pass a timebase of their own, so a zero denominator is replaced here again
    // before the division.
    base = corrected(base);
    unsigned __int128 product = static_cast<unsigned __int128>(ticks) * base.numerator;
    // The quotient fits 64 bits exactly when the product's upper half is below the denominator.
    // With denominator 1, a product of 2^64 has upper half 1 and gives the maximum.
    if (static_cast<std::uint64_t>(product >> 64) >= base.denominator)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(product / base.denominator);
}

std::uint64_t nanoseconds(std::uint64_t ticks)
{
    return nanoseconds(ticks, timebase());
}

std::uint64_t uptimeNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace quorvel::MachTime
