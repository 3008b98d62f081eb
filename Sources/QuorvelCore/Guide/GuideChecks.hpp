#pragma once
// Authoring checks of a guide: faults a writer of entries should fix before shipping them.

#include "QuorvelCore/Guide/GuideEntry.hpp"

#include <string>
#include <vector>

namespace quorvel {

// One message per fault, each starting with the entry's id, in entry order.
std::vector<std::string> guideProblems(const std::vector<GuideEntry>& entries);

} // namespace quorvel
