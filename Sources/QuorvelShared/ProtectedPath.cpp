/*
 * Checks the file itself, then each folder above it up to the root, and stops at the first that
 * fails, naming it in whyNot. lstat() does not follow symbolic links, so a link in any of these
 * places is refused.
 */
#include "QuorvelShared/ProtectedPath.hpp"

#include <filesystem>

#include <sys/stat.h>

namespace quorvel {
namespace {

bool folderIsProtected(const struct stat& info)
{
    if (info.st_uid != 0)
        return false;
    bool writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // With the sticky bit, others may add entries but not rename or delete root's.
    return !writableByOthers || (info.st_mode & S_ISVTX) != 0;
}

} // namespace

bool isRootOwnedAndProtected(const std::string& path, std::string& whyNot)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        whyNot = "not a regular file";
        return false;
    }
    if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        whyNot = "not owned by root or writable by others";
        return false;
    }
    for (std::filesystem::path folder = std::filesystem::path(path).parent_path();;
         folder = folder.parent_path()) {
        struct stat folderInfo{};
        if (lstat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode) ||
            !folderIsProtected(folderInfo)) {
            whyNot = "folder " + folder.string() + " is not protected";
            return false;
        }
        // Only the root folder is its own parent. A relative path runs down to an empty folder
        // name instead, where lstat() fails.
        if (folder == folder.parent_path())
            return true;
    }
}

} // namespace quorvel
