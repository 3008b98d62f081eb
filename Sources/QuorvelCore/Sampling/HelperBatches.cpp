/*
 * Keeps the two latest batches by pid with their arrival times; an empty batch clears both, so old
 * figures are not paired with later ones.
 */
#include "QuorvelCore/Sampling/HelperBatches.hpp"

namespace quorvel {

void HelperBatches::apply(const std::vector<ProcessStatsWire>& stats, std::uint64_t arrivalNS)
{
    if (stats.empty()) {
        now.clear();
        before.clear();
        return;
    }
    before = std::move(now);
    beforeAt = nowAt;
    // A moved-from map has unspecified contents, so it is cleared before refilling.
    now.clear();
    for (const ProcessStatsWire& record : stats)
        now.insert_or_assign(record.pid, record);
    nowAt = arrivalNS;
}

} // namespace quorvel
