#pragma once
// Whole-machine CPU use between two reads, from /proc/stat, with the one-minute load from /proc/loadavg.

#include "QuorvelCore/Model/CPUSample.hpp"
#include "QuorvelCore/Readers/CPUTicks.hpp"

#include <optional>
#include <string>

namespace quorvel {

class CPUReader {
public:
    explicit CPUReader(std::string root = "/") : root_(std::move(root)) {}

    // Shares since the previous read; zeros on the first read or when /proc/stat cannot be read (the
    // previous counters are then kept). `perCore` stays empty.
    CPUSample read();
    // The last read could not read /proc/stat: its zeros are fill, not an idle machine.
    bool lastReadFailed() const { return lastReadFailed_; }
    // Reads another tree from now on, keeping the previous counters (fixture pairs).
    void setRoot(std::string root) { root_ = std::move(root); }

    // The shares between two readings. Differences are taken modulo 2^32, so a counter that wrapped still
    // gives its small positive difference.
    static CPUSample shares(const CPUTicks& previous, const CPUTicks& current);

private:
    std::string root_;
    std::optional<CPUTicks> previous_;
    bool lastReadFailed_ = false;
};

// The first field of /proc/loadavg below the root; 0 when unreadable.
double readLoad1(const std::string& root);

} // namespace quorvel
