#pragma once
// The TCP ports the user's processes listen on, with the process's name, its working folder and whether
// other machines can connect.

#include "CSysInfo/CSysInfo.h"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/ListeningPort.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvel {

// Listening sockets are few and their owners live long, while a machine has thousands of processes with
// thousands of descriptors. So the reader keeps which process holds each listening socket between reads and
// walks descriptors only to place a listening socket it has not placed yet: the processes it has not walked
// first (a new listener is most often a new program), then the others. A socket no walk can place (another
// user's process) is not looked for again while it listens, and a process whose descriptors are closed to us
// (another user's) is not walked again until its pid belongs to another process.
class PortsReader {
public:
    // Only processes whose figures the pass read itself (source libproc) are inspected; sorted by port,
    // equal ports in process order.
    std::vector<ListeningPort> read(const std::vector<ProcessSample>& processes);
    // The same over a pass's rows, their processes in row order, without gathering them into one list.
    std::vector<ListeningPort> read(const std::vector<AppGroup>& rows);

private:
    struct Candidate {
        const ProcessSample* process;
        ProcessKey key;
    };

    // Walks the candidates that were (or were not) walked at an earlier read, skipping those walked now,
    // until every unplaced socket is placed.
    void place(const std::vector<Candidate>& candidates, std::vector<bool>& walkedNow,
               std::unordered_set<std::uint64_t>& unplaced, bool walkedBefore);
    void walk(const Candidate& candidate, std::unordered_set<std::uint64_t>& unplaced);
    void readListeners();
    void forgetEnded(const std::unordered_map<std::int32_t, std::size_t>& living,
                     const std::vector<const ProcessSample*>& processes);
    std::vector<ListeningPort> read(const std::vector<const ProcessSample*>& processes);

    std::vector<csi_listener> listeners_;
    std::vector<std::uint64_t> inodes_;
    std::unordered_map<std::uint64_t, ProcessKey> owners_;
    // Every process walked, and whether its descriptors could be read.
    std::unordered_map<ProcessKey, bool> walked_;
    std::unordered_set<std::uint64_t> unowned_;
};

} // namespace quorvel
