// Per-process TCP traffic: socket counters attributed to processes through their /proc/<pid>/fd links, and
// the comma-separated table the traffic reader parses.
#pragma once

#include "SocketCounters.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel::nettop {

struct ProcessTraffic {
    int32_t pid = 0;
    std::string name;
    ByteCounts bytes;

    bool operator==(const ProcessTraffic&) const = default;
};

// Every process under <root>/proc whose descriptors are readable, in pid order, with the bytes of its TCP
// sockets (0 and 0 without any). Listing them all keeps the table from being empty at a moment when no
// process has a TCP connection, which a reader would take for a broken tool. A socket shared by several
// processes (inherited across fork) counts once, for the lowest pid.
std::vector<ProcessTraffic> attributeToProcesses(const std::string& root,
                                                 const std::unordered_map<uint64_t, ByteCounts>& sockets);

// The header ",bytes_in,bytes_out," and one "name.pid,in,out," line per process. The process id follows the
// name's last dot; commas and line breaks in a name would shift the fields, so they become "_".
void writeCsv(FILE* out, const std::vector<ProcessTraffic>& rows);

} // namespace quorvel::nettop
