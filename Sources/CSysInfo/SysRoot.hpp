// Where the module reads the machine from, and the few facts it reads once per program run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace quorvel::csysinfo {

// The filesystem root the readers use, "/" unless a test or tool points them at a fixture tree.
const char* root();

// Builds root + relative path (relative has no leading slash) into buffer; false when it does not fit.
bool rootPath(char* buffer, size_t size, const char* relativeFormat, ...)
    __attribute__((format(printf, 3, 4)));

// The effective uid that decides which processes are the caller's own.
uid_t callerUid();

// Boot time in seconds since 1970 from <root>/proc/stat, read once per program run (or per root change) so
// that process start times do not move when the wall clock is stepped. 0 when unreadable.
uint64_t bootTimeSeconds();

// Kernel clock ticks per second of the times in /proc/<pid>/stat.
uint64_t clockTicksPerSecond();

// Start ticks since boot to microseconds since 1970; the one formula the app and the helper share.
uint64_t startMicroseconds(uint64_t startTicks);

// User plus system clock ticks to nanoseconds.
uint64_t ticksToNanoseconds(uint64_t ticks);

// A counter that changes whenever the root changes, so stateful readers can drop what they kept.
unsigned rootGeneration();

} // namespace quorvel::csysinfo
