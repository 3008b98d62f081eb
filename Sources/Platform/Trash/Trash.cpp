/*
 * Moves an item into a Trash folder by renaming it, after writing a record of its origin. The move
 * checks the item, creates the folders, confirms that both share a file system, and then looks for
 * a free name. The record and the item share that name, and the record comes first: creating it
 * reserves the name. If a later step fails, the record is removed again, so none is left without
 * its item.
 */
#include "Platform/Trash/Trash.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

bool makeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    // An existing folder is fine, but lstat does not follow links, so a symbolic link in its place
    // is refused even when it points to a folder.
    if (errno != EEXIST)
        return false;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing folder of `path`, parents first.
bool makeFolderTree(const std::string& path)
{
    // The search starts at 1 to pass over the root slash: "/a/b/c" checks "/a", then "/a/b", and
    // the last folder is made after the loop. Parents are checked with stat, so they may be links
    // to folders.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string parent = path.substr(0, slash);
        struct stat info {};
        if (stat(parent.c_str(), &info) != 0 && !makeFolder(parent))
            return false;
    }
    return makeFolder(path);
}

std::string deletionDate(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The n-th candidate name for `name` in the Trash: the name itself, then "name.2", "name.3" ...
std::string candidateName(const std::string& name, int n)
{
    return n == 1 ? name : name + "." + std::to_string(n);
}

} // namespace

std::string Trash::homeFolder()
{
    // Relative values are ignored. The empty result at the end makes makeFolders, and with it
    // every move, fail.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::string(data) + "/Trash";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/share/Trash";
    return {};
}

std::string Trash::encodedPath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes must be unsigned here: a negative char would index outside the digit table. A space
    // (0x20) becomes "%20", and a newline "%0A", so a path cannot add lines to the record.
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool Trash::makeFolders() const
{
    return !folder_.empty() && folder_[0] == '/' && makeFolderTree(folder_) &&
           makeFolder(folder_ + "/files") && makeFolder(folder_ + "/info");
}

bool Trash::moveToTrash(const std::string& path, std::time_t deletedAt) const
{
    struct stat item {};
    // The folders are made last, so a bad or missing path creates nothing.
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &item) != 0 || !makeFolders())
        return false;
    struct stat trash {};
    if (stat((folder_ + "/files").c_str(), &trash) != 0 || trash.st_dev != item.st_dev)
        return false; // another file system would need its own .Trash-uid folder; a copy is not a move

    const std::string name(TextParsing::lastComponent(path));
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string record =
        "[Trash Info]\nPath=" + encodedPath(path) + "\nDeletionDate=" + deletionDate(deletedAt) + "\n";

    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = candidateName(name, n);
        const std::string infoPath = folder_ + "/info/" + candidate + ".trashinfo";
        const std::string filesPath = folder_ + "/files/" + candidate;
        // The info record is claimed first with O_EXCL: that is what makes the name ours.
        int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another try; after any other error the move gives up. At
            // most 999 names are tried.
            if (errno == EEXIST)
                continue;
            return false;
        }
        struct stat existing {};
        // An item may lie in "files" without a record, and rename would silently replace a file
        // there. The reserved record is then withdrawn and the next name tried.
        bool nameFree = lstat(filesPath.c_str(), &existing) != 0;
        bool written = nameFree && sysfile::writeAll(fd, record);
        close(fd);
        if (!nameFree) {
            unlink(infoPath.c_str());
            continue;
        }
        if (written && rename(path.c_str(), filesPath.c_str()) == 0)
            return true;
        // Reached when writing or renaming failed: the item is still in its old place, so its
        // record must go.
        unlink(infoPath.c_str());
        return false;
    }
    return false;
}

} // namespace quorvel
