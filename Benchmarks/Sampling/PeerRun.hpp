// A program of ours or a peer run as a child for a while at the same load, measured from outside: CPU time of
// the process and its waited-for children (utime, stime, cutime, cstime of /proc/<pid>/stat) and its resident
// memory (VmRSS of /proc/<pid>/status).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace quorvel::bench {

struct ChildUse {
    double cpuSeconds = 0;
    std::uint64_t rssKB = 0;
};

class PeerRun {
public:
    // Starts `arguments` (the first is the program). With a terminal, the child gets a pseudo-terminal of
    // 200 × 50 whose output is drained while it runs (btop); otherwise its output goes to /dev/null.
    PeerRun(std::vector<std::string> arguments, std::vector<std::string> environment, bool terminal);
    ~PeerRun();
    PeerRun(const PeerRun&) = delete;
    PeerRun& operator=(const PeerRun&) = delete;

    bool running() const { return pid_ > 0; }
    std::optional<ChildUse> use() const;

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

} // namespace quorvel::bench
