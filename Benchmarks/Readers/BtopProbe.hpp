// Runs btop on a pseudo-terminal and measures the CPU time it spends per refresh, for comparison.
#pragma once

#include <optional>

namespace quorvel::bench {

struct BtopCost {
    double cpuMillisecondsPerPass = 0;
    double seconds = 0;
    double passes = 0;
};

// btop at its 2-second refresh for the given seconds (after a few seconds of start-up that are not counted);
// CPU time from utime + stime of /proc/<pid>/stat. None when btop is not installed or does not start.
std::optional<BtopCost> measureBtop(int seconds);

} // namespace quorvel::bench
