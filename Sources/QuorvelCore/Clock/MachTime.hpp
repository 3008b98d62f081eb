#pragma once
// Kernel time units to nanoseconds, and the raw uptime clock that every engine measures in. On Linux the
// kernel counts CPU time in nanoseconds already (timebase 1/1); the conversion still takes any timebase so
// that counters from a source with another unit convert the same way.

#include <cstdint>

namespace quorvel::MachTime {

struct Timebase {
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    bool operator==(const Timebase&) const = default;
};

// A timebase as reported, made safe to divide by: a zero denominator means 1/1.
Timebase corrected(Timebase reported);

// The process-wide timebase, read once on first use (1/1 on Linux).
Timebase timebase();

// ticks × numerator ÷ denominator, rounded down, through a 128-bit product; the largest 64-bit value when the
// result does not fit.
std::uint64_t nanoseconds(std::uint64_t ticks, Timebase timebase);
std::uint64_t nanoseconds(std::uint64_t ticks);

// Nanoseconds on CLOCK_MONOTONIC, which (unlike CLOCK_BOOTTIME) does not run while the machine sleeps.
std::uint64_t uptimeNanoseconds();

} // namespace quorvel::MachTime
