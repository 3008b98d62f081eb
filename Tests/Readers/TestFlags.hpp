#pragma once
// A fresh set of feature switches per test, over a settings file in a private folder, with the log lines
// captured instead of printed.

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

struct TestFlags {
    TemporaryFolder folder;
    SettingsStore settings{folder.path("settings.json")};
    std::vector<std::string> log;
    FeatureFlags flags{settings, [this](const std::string& line) { log.push_back(line); }};
};

inline std::string fixture(const std::string& relative)
{
    return std::string(QUORVEL_FIXTURES_DIR) + "/Readers/" + relative;
}

} // namespace quorvel::testing
