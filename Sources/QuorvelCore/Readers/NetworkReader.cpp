/*
 * Keeps the interface counters of the last successful read and divides their growth by the time
 * passed. The source is a replaceable function, by default readInterfaces, so the calculation does
 * not depend on where counters come from.
 */
#include "QuorvelCore/Readers/NetworkReader.hpp"

#include "CSysInfo/CSysInfo.h"

namespace quorvel {

NetworkReader::NetworkReader(const Clock& clock) : NetworkReader(&NetworkReader::readInterfaces, clock) {}

std::optional<std::vector<InterfaceCounters>> NetworkReader::readInterfaces()
{
    csi_netif interfaces[64];
    int count = csi_network_interfaces(interfaces, 64);
    // Zero interfaces count as a failed read, so read keeps its old baseline instead of replacing
    // it with an empty one.
    if (count <= 0)
        return std::nullopt;
    std::vector<InterfaceCounters> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result.push_back({interfaces[i].name, interfaces[i].bytes_in, interfaces[i].bytes_out});
    return result;
}

std::optional<NetworkSample> NetworkReader::read()
{
    std::optional<std::vector<InterfaceCounters>> current = source_();
    if (!current)
        return std::nullopt;
    double now = clock_->uptime();
    std::optional<NetworkSample> sample;
    if (previousAt_ && *previousAt_ < now) {
        double dt = now - *previousAt_;
        double in = 0;
        double out = 0;
        bool counted = false;
        for (const InterfaceCounters& interface : *current) {
            for (const InterfaceCounters& before : previous_) {
                if (before.name != interface.name)
                    continue;
                // Set before the reset check, so a lone interface whose counter fell yields a
                // sample of zero rates, not an absent one.
                counted = true;
                if (interface.bytesIn >= before.bytesIn && interface.bytesOut >= before.bytesOut) {
                    in += static_cast<double>(interface.bytesIn - before.bytesIn);
                    out += static_cast<double>(interface.bytesOut - before.bytesOut);
                }
                break;
            }
        }
        if (counted)
            sample = NetworkSample{in / dt, out / dt};
    }
    // Replaced only after the comparison, and also when no sample came out, so the next read
    // measures from here.
    previous_ = std::move(*current);
    previousAt_ = now;
    return sample;
}

} // namespace quorvel
