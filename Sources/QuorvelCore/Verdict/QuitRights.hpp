#pragma once
// Who may be sent a quit. A user may signal their own processes (root every process), so a fix or an alert
// offers Quit only for those; for another user's process it offers to show the app instead of a button
// that cannot work.

#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"

#include <cstdint>
#include <optional>

namespace quorvel::QuitRights {

// The effective user this program runs as, unless a test chose another.
std::uint32_t user();
// Stands in another user for tests; none restores the real one.
void setUserForTesting(std::optional<std::uint32_t> user);

bool maySignal(const ProcessSample& process);

// Drops the finding's quit when the process it would signal is one the user may not signal.
void withholdQuitFromOthers(Finding& finding, const Snapshot& snapshot);

} // namespace quorvel::QuitRights
