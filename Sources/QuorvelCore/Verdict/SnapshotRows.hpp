#pragma once
// The rows of a pass that the verdict and the alerts both name: the row with an id, and the top rows by
// memory, work and power.

#include "QuorvelCore/Model/Snapshot.hpp"

#include <optional>
#include <string>

namespace quorvel {

// The `bundlePath` of the first row of the snapshot with id `groupID`; absent without an id or such a row.
std::optional<std::string> bundlePathOf(const std::optional<std::string>& groupID, const Snapshot& snapshot);

// The first row of the snapshot with id `groupID`; null when no row has it.
const AppGroup* groupWithID(const std::string& groupID, const Snapshot& snapshot);

// The row using the most memory among those a person can quit (apps and stray programs, never the system's
// rows), so a small app is never named for another program's memory; the first of equals.
const AppGroup* topByMemory(const Snapshot& snapshot);
// The first row, in display order, doing real work (5 % of the machine or more) that is not the system's own
// catch-all.
const AppGroup* topByWork(const Snapshot& snapshot);
// The row drawing the most power; absent power counts as none; the first of equals.
const AppGroup* topByPower(const Snapshot& snapshot);

} // namespace quorvel
