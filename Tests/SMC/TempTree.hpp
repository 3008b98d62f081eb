/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with all its
 * contents when the object goes, so the object must outlive whatever uses its files. Paths given
 * to its helpers are relative to that folder.
 */
#pragma once
// A throw-away folder tree for tests that write files (sysfs-like fixtures, state files).

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace quorvel::testing {

class TempTree {
public:
    TempTree()
    {
        // mkdtemp replaces the X characters in place, so it needs a buffer it may change.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~TempTree()
    {
        // Taking an error code keeps a failed clean-up from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would delete the same folder a second time.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes `text` to `relative`, creating its folders.
    void write(const std::string& relative, const std::string& text) const
    {
        std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    void link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        // The target is used as given, not placed under the root, and an existing file at the
        // link's path makes this throw.
        std::filesystem::create_symlink(target, file);
    }
    std::string read(const std::string& relative) const
    {
        // A missing file reads as an empty string, just like an empty one.
        std::ifstream file(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string root_;
};

} // namespace quorvel::testing
