#pragma once
// Busy percentage of each core between two reads, from the cpuN lines of /proc/stat, with the efficiency
// cores first: the screens take the first MachineInfo::efficiencyCores values as the efficiency cores, and
// the kernel numbers them either way (Intel lists its performance cores first, ARM usually the little ones).
// The efficiency cores are the kernel's cpu_atom list, else the CPUs of less than the highest cpu_capacity.

#include "QuorvelCore/Readers/CPUTicks.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

class CoreReader {
public:
    explicit CoreReader(std::string root = "/") : root_(std::move(root)) {}

    // `values` in the online CPUs' order (`cpus`, ascending) reordered: the CPUs in `efficiency` first, then
    // the others, each in ascending CPU order. Unchanged when the counts do not match or nothing is efficient.
    static std::vector<double> efficiencyFirst(std::vector<double> values, const std::vector<int>& cpus,
                                               const std::vector<int>& efficiency);

    // One percentage per core; empty on the first read, when the number of cores changed since the previous
    // read, or when /proc/stat cannot be read (the previous counters are then kept).
    std::vector<double> read();
    void setRoot(std::string root)
    {
        root_ = std::move(root);
        layout_.reset();
    }

    // The same from parsed lines; changes the reader.
    std::vector<double> update(const std::vector<CPUTicks>& cores);

private:
    struct Layout {
        std::vector<int> online;
        std::vector<int> efficiency;
    };
    // Read once from the root: which CPUs are online and which of them are efficiency cores.
    const Layout& layout();

    std::string root_;
    std::optional<Layout> layout_;
    // (busy, total) per core.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> previous_;
};

} // namespace quorvel
