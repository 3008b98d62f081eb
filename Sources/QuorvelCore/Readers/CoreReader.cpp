/*
 * Works out how busy each core was between two reads of /proc/stat and lists the efficiency cores
 * first. read parses the core lines, update compares them by position with the counters kept in
 * previous_, and efficiencyFirst reorders the percentages using the CPU numbers from layout. The
 * layout is worked out once and then reused.
 */
#include "QuorvelCore/Readers/CoreReader.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace quorvel {

std::vector<double> CoreReader::update(const std::vector<CPUTicks>& cores)
{
    std::vector<double> percentages;
    // Returning here leaves previous_ as it was, so the next good read still has counters to
    // compare with.
    if (cores.empty())
        return percentages;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> current;
    current.reserve(cores.size());
    for (const CPUTicks& core : cores) {
        std::uint64_t busy = core.user + core.system + core.nice;
        current.emplace_back(busy, busy + core.idle);
    }
    // Cores are matched by position, so when their number changes this call returns no percentages
    // and just stores the new counters for the next one.
    if (previous_.size() == current.size()) {
        percentages.reserve(current.size());
        for (std::size_t i = 0; i < current.size(); ++i) {
            auto low = [](std::uint64_t value) { return static_cast<std::uint32_t>(value); };
            std::uint32_t busy = low(current[i].first) - low(previous_[i].first);
            std::uint32_t total = low(current[i].second) - low(previous_[i].second);
            double percent = total == 0 ? 0.0 : static_cast<double>(busy) / static_cast<double>(total) * 100;
            // If idle steps back by 5 while busy grows by 20, total is 15 and the share would be
            // 133, hence the cap.
            percentages.push_back(percent > 100 ? 100 : percent);
        }
    }
    previous_ = std::move(current);
    return percentages;
}

std::vector<double> CoreReader::efficiencyFirst(std::vector<double> values, const std::vector<int>& cpus,
                                                const std::vector<int>& efficiency)
{
    // values[i] belongs to cpus[i]; lists of different lengths cannot be paired, so the order
    // stays as it came.
    if (efficiency.empty() || values.size() != cpus.size())
        return values;
    const std::set<int> little(efficiency.begin(), efficiency.end());
    std::vector<double> ordered;
    ordered.reserve(values.size());
    // Two passes keep the order within each group: CPUs 0, 1, 2, 3 with efficiency cores 2 and 3
    // come out as 2, 3, 0, 1.
    for (bool wantLittle : {true, false})
        for (std::size_t i = 0; i < cpus.size(); ++i)
            if ((little.count(cpus[i]) > 0) == wantLittle)
                ordered.push_back(values[i]);
    return ordered;
}

const CoreReader::Layout& CoreReader::layout()
{
    if (layout_)
        return *layout_;
    Layout made;
    const std::string cpu = sysfile::join(root_, "sys/devices");
    if (auto text = sysfile::read(cpu + "/system/cpu/online", 4096))
        made.online = sysfile::parseCPUList(*text).value_or(std::vector<int>{});
    if (auto atoms = sysfile::read(cpu + "/cpu_atom/cpus", 4096)) {
        made.efficiency = sysfile::parseCPUList(*atoms).value_or(std::vector<int>{});
    } else {
        // Without hybrid lists, the cores below the highest capacity are the little ones.
        std::map<int, long long> capacity;
        for (int number : made.online)
            if (auto value = sysfile::readInteger(cpu + "/system/cpu/cpu" + std::to_string(number) + "/cpu_capacity"))
                capacity[number] = *value;
        long long highest = 0;
        for (const auto& [number, value] : capacity)
            highest = std::max(highest, value);
        // Capacities 1024, 1024 and 446 make the third core a little one; when all are equal none
        // is below the highest, the list stays empty and efficiencyFirst changes nothing.
        for (const auto& [number, value] : capacity)
            if (value < highest)
                made.efficiency.push_back(number);
    }
    layout_ = std::move(made);
    return *layout_;
}

std::vector<double> CoreReader::read()
{
    std::optional<std::string> text = sysfile::read(sysfile::join(root_, "proc/stat"));
    if (!text)
        return {};
    const Layout& cores = layout();
    return efficiencyFirst(update(parseCoreTicks(*text)), cores.online, cores.efficiency);
}

} // namespace quorvel
