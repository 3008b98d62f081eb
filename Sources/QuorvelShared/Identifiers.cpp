#include "QuorvelShared/Identifiers.hpp"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::Identifiers {

namespace {

std::mutex overrideMutex;
std::optional<BaseFolders> overridden;

} // namespace

std::optional<std::filesystem::path> homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::nullopt;
}

std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& home,
                                std::string_view fallback)
{
    if (variable && variable[0] == '/')
        return variable;
    return home / fallback;
}

BaseFolders baseFolders()
{
    {
        std::lock_guard lock(overrideMutex);
        if (overridden)
            return *overridden;
    }
    std::filesystem::path home = homeFolder().value_or("/");
    return BaseFolders{xdgFolder(std::getenv("XDG_DATA_HOME"), home, ".local/share"),
                       xdgFolder(std::getenv("XDG_CONFIG_HOME"), home, ".config")};
}

void overrideBaseFolders(std::optional<BaseFolders> folders)
{
    std::lock_guard lock(overrideMutex);
    overridden = std::move(folders);
}

std::filesystem::path supportDirectory()
{
    return baseFolders().dataHome / "Quorvel";
}

std::filesystem::path historyDatabase()
{
    return supportDirectory() / "history.sqlite";
}

std::filesystem::path sharedDirectory()
{
    return supportDirectory() / "shared";
}

std::filesystem::path configDirectory()
{
    return baseFolders().configHome / "Quorvel";
}

std::optional<std::filesystem::path> ownExecutable()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return std::filesystem::path(path);
}

std::optional<std::filesystem::path> bundleContents(const std::filesystem::path& executable)
{
    std::filesystem::path folder = executable.parent_path();
    std::filesystem::path contents = folder.parent_path();
    std::string kind = folder.filename().string();
    if (contents.filename() != "Contents" || (kind != "MacOS" && kind != "Helpers" && kind != "PlugIns"))
        return std::nullopt;
    return contents;
}

std::optional<std::filesystem::path> bundleContents()
{
    auto executable = ownExecutable();
    return executable ? bundleContents(*executable) : std::nullopt;
}

std::optional<std::filesystem::path> buildTreeBundleContents()
{
    auto executable = ownExecutable();
    if (!executable)
        return std::nullopt;
    std::filesystem::path contents = executable->parent_path().parent_path() / "Quorvel.app" / "Contents";
    std::error_code ignored;
    if (!std::filesystem::is_directory(contents, ignored))
        return std::nullopt;
    return contents;
}

bool ensurePrivateDirectory(const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return false;
        // Our folder, made wider by hand or by an older version: narrow it. A shared folder such as /tmp
        // (sticky, or someone else's) is never touched.
        if ((info.st_mode & 077) != 0 && info.st_uid == geteuid() && (info.st_mode & S_ISVTX) == 0)
            chmod(folder.c_str(), 0700);
        return true;
    }
    std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !ensurePrivateDirectory(parent))
        return false;
    if (mkdir(folder.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace quorvel::Identifiers
