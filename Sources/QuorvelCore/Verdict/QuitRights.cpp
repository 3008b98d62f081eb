/*
 * Compares a process's owner with the effective user and takes the quit off a finding when that
 * user may not signal its target. The user comes from the system unless a test override is set.
 */
#include "QuorvelCore/Verdict/QuitRights.hpp"

#include <atomic>
#include <unistd.h>
#include <variant>

namespace quorvel::QuitRights {
namespace {

// -1 while no test chose a user.
std::atomic<std::int64_t> chosen{-1};

} // namespace

std::uint32_t user()
{
    // Read once, so the test and the conversion use the same value. The signed 64-bit type holds
    // every user id and still leaves -1 free.
    std::int64_t test = chosen.load();
    return test >= 0 ? static_cast<std::uint32_t>(test) : static_cast<std::uint32_t>(geteuid());
}

void setUserForTesting(std::optional<std::uint32_t> user)
{
    chosen.store(user ? static_cast<std::int64_t>(*user) : -1);
}

bool maySignal(const ProcessSample& process)
{
    std::uint32_t self = user();
    return self == 0 || process.uid == self;
}

void withholdQuitFromOthers(Finding& finding, const Snapshot& snapshot)
{
    if (!finding.action)
        return;
    // Stays null when the snapshot lacks the process; the action is then kept.
    const ProcessSample* target = nullptr;
    if (const auto* app = std::get_if<FixAction::QuitApp>(&finding.action->kind)) {
        for (const AppGroup& group : snapshot.apps)
            if (group.id == app->groupID)
                for (const ProcessSample& process : group.processes)
                    if (!target && process.pid == app->pid)
                        target = &process;
    } else if (const auto* one = std::get_if<FixAction::QuitProcess>(&finding.action->kind)) {
        if (const AppGroup* group = snapshot.findGroup(one->key))
            for (const ProcessSample& process : group->processes)
                if (process.id() == one->key)
                    target = &process;
    }
    if (target && !maySignal(*target))
        finding.action.reset();
}

} // namespace quorvel::QuitRights
