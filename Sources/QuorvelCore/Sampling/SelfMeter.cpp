/*
 * Turns cumulative CPU readings into a percentage of one core by comparing the newest entry of a
 * time-ordered trail with its oldest.
 */
#include "QuorvelCore/Sampling/SelfMeter.hpp"

#include "QuorvelCore/Clock/MachTime.hpp"

#include <algorithm>

namespace quorvel {

void SelfMeter::measure(std::uint64_t nowNS, SamplerReaders& readers)
{
    csi_proc own{};
    if (!readers.readSelf(own) || !own.has_rusage)
        return;
    double now = static_cast<double>(nowNS) / 1e9;
    double cpu =
        readers.childrenCPUSeconds() + static_cast<double>(MachTime::nanoseconds(own.cpu_ticks)) / 1e9;
    trail_.push_back({now, cpu});
    // The last two entries stay whatever their age, so a rate can still be formed across a gap
    // longer than the window.
    while (trail_.size() > 2 && trail_.front().at < now - window)
        trail_.pop_front();
    cost_.footprint = own.footprint;
    const Entry& oldest = trail_.front();
    if (now - oldest.at >= shortestSpan)
        cost_.cpuOfOneCore = std::max(cpu - oldest.cpuSeconds, 0.0) / (now - oldest.at) * 100;
}

} // namespace quorvel
