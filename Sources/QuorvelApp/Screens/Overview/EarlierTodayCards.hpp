#pragma once
// Which of today's events the overview's "Earlier today" row shows: the last three, oldest on the left; and
// the sentence it shows when there is none.

#include "QuorvelCore/Verdict/VerdictEvent.hpp"

#include <string>
#include <vector>

namespace quorvel::earlierToday {

inline constexpr std::size_t columns = 3;

// `events` oldest first.
std::vector<VerdictEvent> cards(const std::vector<VerdictEvent>& events);
// "Nothing to report since Quorvel started watching at 9:41 AM."
std::string nothingToReport(double startedAt);

} // namespace quorvel::earlierToday
