#pragma once
// Whether a build is running: build tools that belong to Xcode, or run beside "xcodebuild", together using
// at least one full core.
//
// These are the tools of the maker's own build system; on Linux no such build runs, so the rule that keeps
// the fans up during a build stays quiet here (see the notes on the fan rules).

#include "QuorvelCore/Model/AppGroup.hpp"

#include <set>
#include <string>
#include <vector>

namespace quorvel::XcodeBuild {

const std::set<std::string>& toolNames();
bool isBuilding(const std::vector<AppGroup>& groups);

} // namespace quorvel::XcodeBuild
