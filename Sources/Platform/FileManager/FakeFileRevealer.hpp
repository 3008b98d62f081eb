#pragma once
// A file revealer for tests: records each path it was asked to show and answers `result`.

#include "Platform/FileManager/FileRevealer.hpp"

#include <vector>

namespace quorvel {

class FakeFileRevealer final : public FileRevealer {
public:
    bool reveal(const std::filesystem::path& path) override
    {
        revealed.push_back(path);
        return result;
    }

    std::vector<std::filesystem::path> revealed;
    bool result = true;
};

} // namespace quorvel
