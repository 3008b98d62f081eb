#pragma once
// The TCP ports the user's processes listen on, with the process's name, its working folder and whether
// other machines can connect.

#include "QuorvelCore/Model/ListeningPort.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include <vector>

namespace quorvel {

class PortsReader {
public:
    // Only processes whose figures the pass read itself (source libproc) are inspected; sorted by port,
    // equal ports in process order.
    static std::vector<ListeningPort> read(const std::vector<ProcessSample>& processes);
};

} // namespace quorvel
