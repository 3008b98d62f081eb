#pragma once
// Network traffic of the whole machine since the previous reading, bytes per second.

namespace quorvel {

struct NetworkSample {
    double inBps = 0;
    double outBps = 0;

    friend bool operator==(const NetworkSample&, const NetworkSample&) = default;
};

} // namespace quorvel
