// Points the module at a fixture tree (and a caller uid) for one test, and back at the real machine after it.
#pragma once

#include "CSysInfo/CSysInfo.h"
#include "Support/TestPaths.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvel::testing {

inline std::filesystem::path csysinfoFixture(const char* name)
{
    return std::filesystem::path(QUORVEL_FIXTURES_DIR) / "CSysInfo" / name;
}

class FixtureRoot {
public:
    explicit FixtureRoot(const std::filesystem::path& root, int64_t callerUid = -1)
    {
        csi_set_root(root.c_str());
        csi_set_caller_uid(callerUid);
    }
    ~FixtureRoot()
    {
        csi_set_root(nullptr);
        csi_set_caller_uid(-1);
    }
    FixtureRoot(const FixtureRoot&) = delete;
    FixtureRoot& operator=(const FixtureRoot&) = delete;
};

// A writable copy of a fixture tree (symlinks kept as links), removed at the end of the test.
class FixtureCopy {
public:
    explicit FixtureCopy(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "csysinfo-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        std::filesystem::copy(csysinfoFixture(name), path_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
    }
    ~FixtureCopy() { std::filesystem::remove_all(path_); }
    FixtureCopy(const FixtureCopy&) = delete;
    FixtureCopy& operator=(const FixtureCopy&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quorvel::testing
