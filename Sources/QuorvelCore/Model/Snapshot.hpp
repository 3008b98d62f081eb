#pragma once
// Everything one sampling pass saw. Held in memory only: no JSON form and no equality.

#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/Completeness.hpp"
#include "QuorvelCore/Model/GuideMatches.hpp"
#include "QuorvelCore/Model/ListeningPort.hpp"
#include "QuorvelCore/Model/NormalBusyItem.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/SelfCost.hpp"
#include "QuorvelCore/Model/SystemSample.hpp"

#include <optional>
#include <unordered_map>
#include <vector>

namespace quorvel {

struct Snapshot {
    // Wall-clock seconds since 1970 of the pass.
    double at = 0;
    // Uptime-clock seconds at which the pass began.
    double uptime = 0;
    // In the grouper's order.
    std::vector<AppGroup> apps;
    int processCount = 0;
    SystemSample system;
    // In the detector's order.
    std::vector<NormalBusyItem> normalBusy;
    Completeness completeness = Completeness::ownProcessesOnly;
    SelfCost selfCost;
    // How each process of the pass matched the process guide, for the processes that matched.
    GuideMatches guide;
    // Listening ports of the user's processes, when a scan was wanted.
    std::vector<ListeningPort> ports;

    // Every row's processes, rows in order.
    std::vector<ProcessSample> allProcesses() const;
    // CPU of the whole machine that no row accounts for, percent; never below 0.
    double unattributedCPU() const;
    // The row that holds the process with exactly this pid and start time.
    std::optional<AppGroup> group(const ProcessKey& containing) const;
    // The same, without copying the row.
    const AppGroup* findGroup(const ProcessKey& containing) const;
};

} // namespace quorvel
