#pragma once
// Busy percentage of each core between two reads, from the cpuN lines of /proc/stat.

#include "QuorvelCore/Readers/CPUTicks.hpp"

#include <string>
#include <utility>
#include <vector>

namespace quorvel {

class CoreReader {
public:
    explicit CoreReader(std::string root = "/") : root_(std::move(root)) {}

    // One percentage per core; empty on the first read, when the number of cores changed since the previous
    // read, or when /proc/stat cannot be read (the previous counters are then kept).
    std::vector<double> read();
    void setRoot(std::string root) { root_ = std::move(root); }

    // The same from parsed lines; changes the reader.
    std::vector<double> update(const std::vector<CPUTicks>& cores);

private:
    std::string root_;
    // (busy, total) per core.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> previous_;
};

} // namespace quorvel
