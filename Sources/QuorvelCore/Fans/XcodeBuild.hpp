#pragma once
// Whether a build is running: build tools that belong to Xcode or run beside "xcodebuild", or the compilers and
// build tools the process guide knows on Linux (gcc's cc1plus, clang, the linkers, make, ninja, cargo, …),
// together using at least one full core.

#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/GuideMatches.hpp"

#include <set>
#include <string>
#include <vector>

namespace quorvel::XcodeBuild {

const std::set<std::string>& toolNames();
// The ids of the guide's entries for compilers and build tools.
const std::set<std::string>& buildToolEntries();
bool isBuilding(const std::vector<AppGroup>& groups, const GuideMatches& guide = GuideMatches());

} // namespace quorvel::XcodeBuild
