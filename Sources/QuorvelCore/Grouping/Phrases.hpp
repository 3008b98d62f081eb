#pragma once
// Shared wording of app rows: where idle ends and busy begins, an app's name shortened for sentences, and
// what a busy process is doing according to its guide entry.

#include "QuorvelCore/Guide/GuideEntry.hpp"

#include <string>
#include <string_view>

namespace quorvel::Phrases {

// Percent of one core below which a row counts as idle.
inline constexpr double idleBelow = 3.0;
// Percent of one core from which a process or row counts as busy.
inline constexpr double busyAbove = 25.0;

// "Google Chrome" is "Chrome", "Brave Browser" is "Brave"; other names stay as they are.
std::string shortName(std::string_view name);

// What the busy process of the row `groupName` is doing, from its (already filled) guide entry.
std::string doing(const GuideEntry& entry, std::string_view groupName);

} // namespace quorvel::Phrases
