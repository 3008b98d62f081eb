#pragma once
// How much data a process moves, as the activity words count it: a process copying files or downloading
// is not idle however little CPU it takes. Disk counts reads and writes, the network what comes in and goes
// out; a rate that was not measured counts as none.

#include "QuorvelCore/Model/ProcessSample.hpp"

namespace quorvel::Traffic {

// Bytes per second. Below the "active" levels lie the trickles of logs, caches and keep-alives; from the
// "busy" levels on a process is plainly at work: a file copy or a build writing its output, a download or
// a video stream.
inline constexpr double diskActiveFrom = 1e6;    // 1 MB/s
inline constexpr double diskBusyFrom = 50e6;     // 50 MB/s
inline constexpr double networkActiveFrom = 1e5; // 100 kB/s
inline constexpr double networkBusyFrom = 1e6;   // 1 MB/s

enum class Level { quiet, active, busy };

inline double disk(const ProcessSample& process)
{
    return process.diskReadBps.value_or(0) + process.diskWriteBps.value_or(0);
}

inline double network(const ProcessSample& process)
{
    return process.netInBps.value_or(0) + process.netOutBps.value_or(0);
}

inline Level level(double diskBps, double networkBps)
{
    if (diskBps >= diskBusyFrom || networkBps >= networkBusyFrom)
        return Level::busy;
    if (diskBps >= diskActiveFrom || networkBps >= networkActiveFrom)
        return Level::active;
    return Level::quiet;
}

inline Level of(const ProcessSample& process)
{
    return level(disk(process), network(process));
}

} // namespace quorvel::Traffic
