#pragma once
// The process guide for developer commands: the file given on the command line, else the installed places, the
// guide of this build's bundle and last the source tree's copy, so a command works straight from the build.

#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::devtools {

inline std::shared_ptr<const ProcessGuide> loadDeveloperGuide(const std::string& file = {})
{
    std::vector<std::filesystem::path> candidates;
    if (!file.empty()) {
        candidates.emplace_back(file);
    } else {
        candidates = ProcessGuide::candidateFiles();
        if (auto contents = Identifiers::buildTreeBundleContents())
            candidates.push_back(*contents / "Resources" / "processes.json");
        candidates.emplace_back(std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json");
    }
    return ProcessGuide::loadFirst(candidates, "en");
}

} // namespace quorvel::devtools
