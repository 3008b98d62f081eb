#pragma once
// Sends a signal to one exact process. The process is held through a pidfd and its start time is read again
// just before sending, so a pid that was reused by another program since it was sampled is never signalled.

#include <cstdint>

namespace quorvel::ProcessSignals {

// Sends `signal` to the process with `pid` that started at `startMicroseconds` (the sampler's start time).
// 0 on success, else an errno: ESRCH when no such process runs (also when the pid now belongs to another
// process), EPERM when it may not be signalled.
int send(std::int32_t pid, std::uint64_t startMicroseconds, int signal);

// Whether that exact process still runs.
bool isRunning(std::int32_t pid, std::uint64_t startMicroseconds);

} // namespace quorvel::ProcessSignals
