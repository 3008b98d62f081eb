#pragma once
// An entry's owner as a person reads it. The guide file names the system "macOS" (grouping keys on that
// text); on screen the system is called what the catalogue calls it.

#include "QuorvelCore/Guide/GuideEntry.hpp"

#include <string>

namespace quorvel {

std::string guideOwner(const GuideEntry& entry);

} // namespace quorvel
