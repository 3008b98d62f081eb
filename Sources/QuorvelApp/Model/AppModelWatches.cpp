// Two slow checks that one snapshot cannot judge: programs that just started from an odd place, and startup
// items added since the last look. Their slow reads run off the main thread; the engine and delivery run on
// it.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Dispatch/MainExecutor.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

#include <algorithm>
#include <unordered_map>

namespace quorvel {

// Finds newly started programs and startup items and turns them into alerts. Each snapshot's
// process keys are compared with those of the previous one, and new ones in odd places are copied
// with their ancestors and passed on to be judged. Judging and the startup check share one
// pattern: a background job does the slow read, then posts the result to the main thread, where
// the alert engine decides and events are delivered. Both hold the model weakly, so a result that
// arrives after it is gone is dropped.
void AppModel::watchNewProcesses(const Snapshot& snapshot)
{
    std::vector<ProcessKey> seen;
    std::vector<std::pair<const ProcessSample*, const AppGroup*>> candidates;
    for (const AppGroup& group : snapshot.apps) {
        if (group.kind != AppGroup::Kind::app && group.kind != AppGroup::Kind::unknown)
            continue;
        for (const ProcessSample& process : group.processes) {
            // Processes known only through ps or the helper carry too little to judge.
            if (process.source != ProcessSample::Source::libproc)
                continue;
            seen.push_back(process.id());
            // On the first pass knownProcesses_ is unset, so everything already running becomes
            // the baseline and nothing is a candidate. The binary search relies on the sort done
            // at the end of the previous pass.
            if (!knownProcesses_ || std::ranges::binary_search(*knownProcesses_, process.id()) || !process.path)
                continue;
            if (!TrustInfo::isOddLocation(*process.path, services_.home))
                continue;
            // A cached answer means this path has been read before, so the slow read is not
            // repeated.
            if (services_.trust && services_.trust->cached(*process.path))
                continue;
            candidates.emplace_back(&process, &group);
        }
    }
    // The list is replaced, not merged, so ended processes drop out. This happens before the early
    // return to keep the baseline current on passes without candidates.
    std::ranges::sort(seen);
    knownProcesses_ = std::move(seen);
    if (candidates.empty())
        return;

    // Covers every row, including the kinds skipped above, because a parent may belong to any of
    // them. The pointers refer into the snapshot and serve only within this call.
    std::unordered_map<std::int32_t, const ProcessSample*> byPID;
    for (const AppGroup& group : snapshot.apps)
        for (const ProcessSample& process : group.processes)
            byPID[process.pid] = &process;

    std::vector<Candidate> judged;
    for (const auto& [process, group] : candidates) {
        // Candidates beyond the cap are not taken up on a later pass, since their keys are already
        // in knownProcesses_.
        if (judged.size() == candidatesPerCheck)
            break;
        Candidate candidate{*process, *group, {}};
        std::int32_t parent = process->ppid;
        // Collects ancestors nearest first and stops at pid 1, at a parent absent from the
        // snapshot or at the limit. A process whose parent is 400, itself started by 1, gets just
        // 400. The limit also ends the walk if parent pids ever form a loop.
        while (parent > 1 && candidate.ancestors.size() < ancestorLimit) {
            auto found = byPID.find(parent);
            if (found == byPID.end())
                break;
            candidate.ancestors.push_back(*found->second);
            parent = found->second->ppid;
        }
        judged.push_back(std::move(candidate));
    }
    judgeCandidates(std::move(judged), snapshot.uptime);
}

void AppModel::judgeCandidates(std::vector<Candidate> candidates, double uptime)
{
    if (!services_.background || !services_.trust)
        return;
    std::weak_ptr<AppModel*> model = alive_;
    TrustReader* reader = services_.trust;
    MainExecutor* main = services_.main;
    // The candidates own copies of their samples, so the job does not depend on the snapshot
    // staying alive.
    services_.background([candidates = std::move(candidates), model, reader, main, uptime] {
        for (const Candidate& candidate : candidates) {
            if (!candidate.process.path)
                continue;
            TrustInfo trust = reader->trust(*candidate.process.path);
            // Each result is posted on its own, so an alert need not wait for the remaining reads.
            // The candidate is copied because the posted work may run after the job's list is
            // gone.
            main->post([model, candidate, trust, uptime] {
                auto alive = model.lock();
                if (!alive)
                    return;
                AppModel& self = **alive;
                auto event = self.alertEngine_.noteNewProcess(candidate.process, trust, candidate.group,
                                                              candidate.ancestors, self.services_.clock->now(),
                                                              uptime);
                if (event)
                    self.deliver(*event);
            });
        }
    });
}

void AppModel::checkStartupItems()
{
    // Without a background runner the check is skipped, never run inline, as the read would block
    // the main thread.
    if (!services_.background || !services_.readStartupItems)
        return;
    std::weak_ptr<AppModel*> model = alive_;
    auto read = services_.readStartupItems;
    MainExecutor* main = services_.main;
    services_.background([model, read, main] {
        std::vector<StartupItem> items = read();
        main->post([model, items = std::move(items)] {
            auto alive = model.lock();
            if (!alive)
                return;
            AppModel& self = **alive;
            // The count is updated and announced before the alerts go out, so it is already
            // current when they are delivered.
            self.startupCount_ = static_cast<int>(items.size());
            emit self.startupCountChanged();
            for (const AlertEvent& event :
                 self.alertEngine_.noteStartupItems(items, self.services_.clock->now(), self.latestUptime()))
                self.deliver(event);
        });
    });
}

} // namespace quorvel
