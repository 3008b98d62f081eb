#pragma once
// The rows of the processes table: every process of every group, filtered by name or exact process id and
// stably sorted by the chosen column. Entries point into the snapshot they were built from.

#include "QuorvelApp/Model/AppModelTypes.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::ProcessesTable {

struct Entry {
    const ProcessSample* process = nullptr;
    const AppGroup* group = nullptr;
    ProcessKey key() const { return process->id(); }
};

std::vector<Entry> entries(const std::vector<AppGroup>& apps, std::string_view search, SortColumn column,
                           bool ascending);

struct Cells {
    std::string name;
    std::string pid;
    std::string cpu;
    std::string memory;
    std::string threads;
};
// Every cell but the user, which UserNames supplies.
Cells cells(const ProcessSample& process);
// The row's cells and its user as one sentence for assistive technologies, joined by ", ".
std::string spokenLabel(const Cells& cells, const std::string& user);

} // namespace quorvel::ProcessesTable
