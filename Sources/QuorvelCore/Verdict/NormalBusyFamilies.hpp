#pragma once
// The known kinds of normal background work, the build tools, and the Linux processes that do the same work
// as a family's system processes.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvel {

struct NormalBusyFamily {
    // Also the id of the family's item.
    std::string id;
    // Process names, compared exactly.
    std::vector<std::string> names;
    // Summed percent of one core at or above which the family is busy.
    double threshold = 0;
    std::string title;
    std::string trailing;
    // The system subsystem row the work belongs to.
    std::string subsystem;
};

// One Linux process name that does a family's work, with the family it counts for.
struct LinuxFamilyMember {
    std::string_view name;
    std::string_view familyID;
};

namespace NormalBusyFamilies {

// The families in table order; texts looked up once, at first use.
const std::vector<NormalBusyFamily>& families();

// Linux processes doing the families' work: file indexers count as indexing, package managers and
// unattended upgrades as updates, backup tools as backups. Kept apart so both tables stay readable.
const std::vector<LinuxFamilyMember>& linuxMembers();

// Process name -> its family, from both tables.
const std::unordered_map<std::string, const NormalBusyFamily*>& familyIndex();

// Compilers, linkers and build drivers; the alert rules reuse this set.
const std::unordered_set<std::string>& buildTools();

} // namespace NormalBusyFamilies

} // namespace quorvel
