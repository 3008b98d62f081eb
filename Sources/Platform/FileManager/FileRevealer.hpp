#pragma once
// Shows one file or folder selected in a file-manager window.

#include <filesystem>

namespace quorvel {

class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // False when nothing could show it. The caller has checked that something exists at `path`.
    virtual bool reveal(const std::filesystem::path& path) = 0;
};

} // namespace quorvel
