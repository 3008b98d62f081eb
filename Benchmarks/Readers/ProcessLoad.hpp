// Idle child processes that bring the machine's process table up to a target size for the benchmark.
#pragma once

#include <sys/types.h>
#include <vector>

namespace quorvel::bench {

class ProcessLoad {
public:
    // Starts "/bin/sleep" children until /proc lists about target processes. Each ends by itself after
    // lifetimeSeconds should the benchmark be killed outright; otherwise they are stopped and reaped here, or
    // by the registry when the run is interrupted.
    explicit ProcessLoad(size_t target, int lifetimeSeconds = 900);
    ~ProcessLoad();
    ProcessLoad(const ProcessLoad&) = delete;
    ProcessLoad& operator=(const ProcessLoad&) = delete;

    size_t started() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

// Number of processes /proc lists now.
size_t countProcesses();

} // namespace quorvel::bench
