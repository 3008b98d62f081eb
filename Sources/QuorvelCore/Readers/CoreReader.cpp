#include "QuorvelCore/Readers/CoreReader.hpp"

#include "Platform/SysFiles/SysFile.hpp"

namespace quorvel {

std::vector<double> CoreReader::update(const std::vector<CPUTicks>& cores)
{
    std::vector<double> percentages;
    if (cores.empty())
        return percentages;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> current;
    current.reserve(cores.size());
    for (const CPUTicks& core : cores) {
        std::uint64_t busy = core.user + core.system + core.nice;
        current.emplace_back(busy, busy + core.idle);
    }
    if (previous_.size() == current.size()) {
        percentages.reserve(current.size());
        for (std::size_t i = 0; i < current.size(); ++i) {
            auto low = [](std::uint64_t value) { return static_cast<std::uint32_t>(value); };
            std::uint32_t busy = low(current[i].first) - low(previous_[i].first);
            std::uint32_t total = low(current[i].second) - low(previous_[i].second);
            double percent = total == 0 ? 0.0 : static_cast<double>(busy) / static_cast<double>(total) * 100;
            percentages.push_back(percent > 100 ? 100 : percent);
        }
    }
    previous_ = std::move(current);
    return percentages;
}

std::vector<double> CoreReader::read()
{
    std::optional<std::string> text = sysfile::read(sysfile::join(root_, "proc/stat"));
    if (!text)
        return {};
    return update(parseCoreTicks(*text));
}

} // namespace quorvel
