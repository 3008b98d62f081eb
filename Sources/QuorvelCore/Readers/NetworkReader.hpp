#pragma once
// Network rates of the whole machine between two reads. The counters are kept per interface and only
// interfaces present in both reads are summed, so an interface coming up does not add its whole since-boot
// count to one reading.

#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Model/NetworkSample.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct InterfaceCounters {
    std::string name;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;

    friend bool operator==(const InterfaceCounters&, const InterfaceCounters&) = default;
};

class NetworkReader {
public:
    // The counted interfaces, absent when they cannot be read.
    using Source = std::function<std::optional<std::vector<InterfaceCounters>>()>;

    // Reads the physical interfaces through CSysInfo (csi_network_interfaces).
    explicit NetworkReader(const Clock& clock = SystemClock::shared());
    NetworkReader(Source source, const Clock& clock) : source_(std::move(source)), clock_(&clock) {}

    // Rates since the previous read; none on the first read, when the interfaces cannot be read (the
    // previous counters are then kept), or when no interface was counted in both reads. An interface whose
    // counter went down (reset) adds nothing this time and its new count becomes its baseline.
    std::optional<NetworkSample> read();

    static std::optional<std::vector<InterfaceCounters>> readInterfaces();

private:
    Source source_;
    const Clock* clock_;
    std::vector<InterfaceCounters> previous_;
    std::optional<double> previousAt_;
};

} // namespace quorvel
