/*
 * Searches the app rows of a snapshot and returns pointers into it, or null when no row qualifies.
 * A result is usable only while that snapshot lives and its list of apps stays unchanged, so
 * callers that keep a row copy it.
 */
#include "QuorvelCore/Verdict/SnapshotRows.hpp"

namespace quorvel {

const AppGroup* groupWithID(const std::string& groupID, const Snapshot& snapshot)
{
    for (const AppGroup& group : snapshot.apps)
        if (group.id == groupID)
            return &group;
    return nullptr;
}

std::optional<std::string> bundlePathOf(const std::optional<std::string>& groupID, const Snapshot& snapshot)
{
    const AppGroup* group = groupID ? groupWithID(*groupID, snapshot) : nullptr;
    return group ? group->bundlePath : std::nullopt;
}

const AppGroup* topByMemory(const Snapshot& snapshot)
{
    const AppGroup* top = nullptr;
    for (const AppGroup& group : snapshot.apps)
        if ((group.kind == AppGroup::Kind::app || group.kind == AppGroup::Kind::unknown) &&
            (!top || group.memory > top->memory))
            top = &group;
    return top;
}

const AppGroup* topByWork(const Snapshot& snapshot)
{
    for (const AppGroup& group : snapshot.apps)
        if (group.kind != AppGroup::Kind::macOS && group.cpuShare >= 5)
            return &group;
    return nullptr;
}

const AppGroup* topByPower(const Snapshot& snapshot)
{
    const AppGroup* top = nullptr;
    // With no power readings at all, the first row outside macOS still wins at zero watts. Callers
    // have to check watts before calling it a heavy user.
    for (const AppGroup& group : snapshot.apps)
        if (group.kind != AppGroup::Kind::macOS && (!top || group.watts.value_or(0) > top->watts.value_or(0)))
            top = &group;
    return top;
}

} // namespace quorvel
