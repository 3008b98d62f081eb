/*
 * Guards writes into a folder whose path is given from outside: the folder is checked when it is
 * prepared and again before each file is replaced.
 */
#include "QuorvelWidgetShared/DiagnosticFolder.hpp"

#include "Platform/Settings/AtomicFile.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::DiagnosticFolder {

bool isOurs(const std::filesystem::path& folder)
{
    struct stat info {};
    // lstat describes a link itself, not its target, so a link to a folder fails S_ISDIR.
    return !folder.empty() && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & S_IWOTH) == 0;
}

bool prepare(const std::filesystem::path& folder)
{
    std::error_code ignored;
    // The error can be dropped because isOurs looks at what exists afterwards.
    std::filesystem::create_directories(folder, ignored);
    return isOurs(folder);
}

bool replace(const std::filesystem::path& folder, const std::string& name, std::string_view contents)
{
    // A name is one component, so the file stays inside the folder that was checked.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    return isOurs(folder) && AtomicFile::write(folder / name, contents);
}

} // namespace quorvel::DiagnosticFolder
