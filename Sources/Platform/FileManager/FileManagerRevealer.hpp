#pragma once
// Reveals a file through the session's file manager: org.freedesktop.FileManager1.ShowItems with the file's
// URI. When no file manager answers, the parent folder is opened instead through `openFolder` (an argument
// vector, never a shell). The D-Bus call waits at most two seconds; callers keep it off the main thread.

#include "Platform/FileManager/FileRevealer.hpp"

#include <functional>
#include <string>

namespace quorvel {

class FileManagerRevealer final : public FileRevealer {
public:
    static constexpr const char* service = "org.freedesktop.FileManager1";
    static constexpr const char* objectPath = "/org/freedesktop/FileManager1";
    static constexpr const char* interface = "org.freedesktop.FileManager1";

    explicit FileManagerRevealer(std::function<bool(const std::filesystem::path& folder)> openFolder);

    bool reveal(const std::filesystem::path& path) override;

    // "file://" and the absolute path with every byte outside the unreserved characters and "/" written as
    // %XX, so spaces, "#", "?" and non-ASCII names survive.
    static std::string fileURI(const std::filesystem::path& path);
    // Asks the file manager on the session bus; false when there is no bus or no file manager answered.
    static bool showItems(const std::string& uri);

private:
    std::function<bool(const std::filesystem::path&)> openFolder_;
};

} // namespace quorvel
