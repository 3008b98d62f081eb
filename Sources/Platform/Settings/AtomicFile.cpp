/*
 * Replaces a file by writing a temporary sibling, syncing it and renaming it over the target, so a
 * reader sees either the old contents or the new. Errors before the rename remove the temporary
 * file and leave the target as it was. A crash can still strand one, which removeLeftovers()
 * recognises by the same name pattern that write() uses.
 */
#include "Platform/Settings/AtomicFile.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/Uuid.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::AtomicFile {

namespace {

// Syncing the folder makes the rename itself last through a power loss. It is best effort: the new
// file is already in place, so a failure here isn't reported.
void syncFolder(const std::filesystem::path& folder)
{
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

constexpr std::size_t randomPartLength = 8;

std::string temporaryPrefix(const std::filesystem::path& path)
{
    // "settings.json" gives ".settings.json.", followed by eight random characters.
    return "." + path.filename().string() + ".";
}

bool fail(std::string* error, const std::string& what)
{
    // Reads errno, so callers restore the original value after any cleanup that may have changed
    // it.
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool write(const std::filesystem::path& path, std::string_view contents, std::string* error)
{
    std::filesystem::path folder = path.parent_path();
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        // Placed beside the target because rename can't cross file systems.
        temporary = folder / (temporaryPrefix(path) + Uuid::random().text().substr(0, randomPartLength));
        // O_EXCL refuses a name already in use, and the mode carries over to the target, which
        // ends up readable by its owner alone.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Another name helps only against a collision; other errors would just repeat.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, "couldn't create a temporary file in " + folder.string());

    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool written = sysfile::writeAll(fd, contents) && fsync(fd) == 0;
    int savedErrno = errno;
    // close can report a late write error, but it must not replace an earlier one.
    if (close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = savedErrno;
        return fail(error, "couldn't write " + temporary.string());
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        unlink(temporary.c_str());
        errno = savedErrno;
        return fail(error, "couldn't replace " + path.string());
    }
    syncFolder(folder);
    return true;
}

std::optional<std::string> read(const std::filesystem::path& path, std::size_t limit, int* error)
{
    errno = 0;
    // One byte beyond the limit tells a file that just fits from one that is too large: with a
    // limit of 100, reading 101 bytes means EFBIG.
    std::optional<std::string> text = sysfile::read(path.string(), limit + 1);
    // EIO stands in when the read failed without setting errno, so a failure never reports 0.
    int reason = text ? 0 : (errno != 0 ? errno : EIO);
    if (text && text->size() > limit) {
        text.reset();
        reason = EFBIG;
    }
    if (error)
        *error = reason;
    return text;
}

std::optional<std::string> readNoFollow(const std::filesystem::path& path, std::size_t limit)
{
    return sysfile::readNoFollow(path.string(), limit);
}

void removeLeftovers(const std::filesystem::path& path, int minimumAgeSeconds)
{
    const std::string prefix = temporaryPrefix(path);
    std::filesystem::path folder = path.parent_path();
    for (const std::string& name : sysfile::list(folder.empty() ? "." : folder.string())) {
        // The exact length spares other hidden files that merely begin the same way.
        if (name.size() != prefix.size() + randomPartLength || !name.starts_with(prefix))
            continue;
        std::filesystem::path leftover = folder / name;
        struct stat info {};
        // lstat with the regular-file test leaves symbolic links alone, and the age keeps a file
        // that another writer is still filling.
        if (lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            std::time(nullptr) - info.st_mtim.tv_sec >= minimumAgeSeconds)
            unlink(leftover.c_str());
    }
}

} // namespace quorvel::AtomicFile
