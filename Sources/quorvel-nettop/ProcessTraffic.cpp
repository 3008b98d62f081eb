/*
 * Joins the byte counters of TCP sockets to the processes holding them and prints the result as a
 * table. attributeToProcesses lists the process ids, collects each one's socket inodes and looks
 * them up in the given map, whose keys are inodes too. The ids must be walked in ascending order,
 * since the first process to claim a socket gets its bytes.
 */
#include "ProcessTraffic.hpp"

#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/SocketDescriptors.hpp"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <unordered_set>

namespace quorvel::nettop {
namespace {

std::vector<int32_t> processIds(const std::string& root)
{
    std::vector<int32_t> pids;
    std::string proc = root + "/proc";
    if (DIR* folder = opendir(proc.c_str())) {
        while (dirent* entry = readdir(folder)) {
            char* end = nullptr;
            long pid = strtol(entry->d_name, &end, 10);
            // The whole name must be a number: "self" has no digits and "12a" leaves a rest.
            if (end != entry->d_name && *end == '\0' && pid > 0 && pid <= INT32_MAX)
                pids.push_back(static_cast<int32_t>(pid));
        }
        closedir(folder);
    }
    // Directory order isn't guaranteed, and the attribution depends on this one.
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string commandName(const std::string& processFolder)
{
    char text[256];
    ssize_t got = csysinfo::readText((processFolder + "/comm").c_str(), text, sizeof text);
    std::string name(text, got > 0 ? static_cast<size_t>(got) : 0);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// Socket inodes of one process's descriptors; false when they cannot be read (another user's process).
bool socketInodes(const std::string& processFolder, std::vector<uint64_t>& inodes)
{
    // The caller reuses one vector for all processes.
    inodes.clear();
    auto keep = [](long, uint64_t inode, void* context) {
        static_cast<std::vector<uint64_t>*>(context)->push_back(inode);
    };
    return csysinfo::forEachSocketDescriptor((processFolder + "/fd").c_str(), keep, &inodes);
}

} // namespace

std::vector<ProcessTraffic> attributeToProcesses(const std::string& root,
                                                 const std::unordered_map<uint64_t, ByteCounts>& sockets)
{
    std::vector<ProcessTraffic> rows;
    std::unordered_set<uint64_t> claimed;
    std::vector<uint64_t> inodes;
    for (int32_t pid : processIds(root)) {
        std::string folder = root + "/proc/" + std::to_string(pid);
        if (!socketInodes(folder, inodes))
            continue;
        ProcessTraffic row;
        for (uint64_t inode : inodes) {
            auto found = sockets.find(inode);
            // The insert succeeds only for the first holder: if pids 100 and 200 share inode 77,
            // its bytes go to 100.
            if (found != sockets.end() && claimed.insert(inode).second)
                row.bytes += found->second;
        }
        row.pid = pid;
        // If no name can be read, the row stays, with an empty name.
        row.name = commandName(folder);
        rows.push_back(std::move(row));
    }
    return rows;
}

void writeCsv(FILE* out, const std::vector<ProcessTraffic>& rows)
{
    fputs(",bytes_in,bytes_out,\n", out);
    for (const ProcessTraffic& row : rows) {
        // Works on a copy. Name "a,b" with pid 12 and counts 5 and 6 prints "a_b.12,5,6,".
        std::string name = row.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == ',' || c == '\n' || c == '\r'; }, '_');
        fprintf(out, "%s.%" PRId32 ",%" PRIu64 ",%" PRIu64 ",\n", name.c_str(), row.pid, row.bytes.bytesIn,
                row.bytes.bytesOut);
    }
}

} // namespace quorvel::nettop
