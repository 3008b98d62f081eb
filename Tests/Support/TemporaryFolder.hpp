#pragma once
// A private folder for one test (sysfs-like fixture trees, state files), removed with everything in it when
// the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace quorvel::testing {

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes `text` to the relative path, making its folders; returns the full path.
    std::string write(const std::string& relative, const std::string& text, bool executable = false) const
    {
        std::filesystem::path full = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
        if (executable)
            chmod(full.c_str(), 0755);
        return full.string();
    }

    // Makes a symbolic link at the relative path, making its folders.
    void link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::path full = path(relative);
        std::filesystem::create_directories(full.parent_path());
        std::filesystem::create_symlink(target, full);
    }

    std::string read(const std::string& relative) const { return readText(path(relative)); }

    // Copies a fixture tree in, keeping symbolic links as links.
    void copyTree(const std::string& from, const std::string& relative = "") const
    {
        std::filesystem::path to = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(to);
        std::filesystem::copy(from, to,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
    }

private:
    std::string path_;
};

} // namespace quorvel::testing
