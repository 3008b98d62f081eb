#include "QuorvelCore/Model/Snapshot.hpp"

namespace quorvel {

std::vector<ProcessSample> Snapshot::allProcesses() const
{
    std::vector<ProcessSample> all;
    for (const AppGroup& row : apps)
        all.insert(all.end(), row.processes.begin(), row.processes.end());
    return all;
}

double Snapshot::unattributedCPU() const
{
    double attributed = 0;
    for (const AppGroup& row : apps)
        attributed += row.cpuShare;
    double rest = system.cpu.total - attributed;
    return rest > 0 ? rest : 0;
}

const AppGroup* Snapshot::findGroup(const ProcessKey& containing) const
{
    for (const AppGroup& row : apps)
        for (const ProcessSample& process : row.processes)
            if (process.pid == containing.pid && process.startTime == containing.start)
                return &row;
    return nullptr;
}

std::optional<AppGroup> Snapshot::group(const ProcessKey& containing) const
{
    if (const AppGroup* row = findGroup(containing))
        return *row;
    return std::nullopt;
}

} // namespace quorvel
