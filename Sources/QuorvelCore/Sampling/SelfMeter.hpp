#pragma once
// What the app itself costs: its CPU over about the last minute (its finished helper tools included) and
// its memory footprint, measured once per pass.

#include "QuorvelCore/Model/SelfCost.hpp"
#include "QuorvelCore/Sampling/SamplerReaders.hpp"

#include <cstdint>
#include <deque>

namespace quorvel {

class SelfMeter {
public:
    struct Entry {
        double at = 0;         // uptime seconds
        double cpuSeconds = 0; // own CPU plus finished children's
    };

    static constexpr double window = 60;
    // The CPU figure waits until the trail spans at least this long, so one short gap does not make it jump.
    static constexpr double shortestSpan = 4;

    // Adds this pass's reading; a failed own read keeps the previous cost.
    void measure(std::uint64_t nowNS, SamplerReaders& readers);

    const SelfCost& cost() const { return cost_; }
    const std::deque<Entry>& trail() const { return trail_; }

private:
    std::deque<Entry> trail_;
    SelfCost cost_;
};

} // namespace quorvel
