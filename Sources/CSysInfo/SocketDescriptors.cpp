/*
 * Walks a descriptor folder, reads each link in it and hands the socket ones to the caller's
 * callback while the folder is still open.
 */
#include "CSysInfo/SocketDescriptors.hpp"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace quorvel::csysinfo {

bool forEachSocketDescriptor(const char* fdFolder, void (*visit)(long fd, uint64_t inode, void* context),
                             void* context)
{
    DIR* folder = opendir(fdFolder);
    if (folder == nullptr)
        return false;
    char target[64];
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        // Resolved relative to the open folder. A descriptor closed since readdir returned it
        // fails here and is skipped.
        ssize_t length = readlinkat(dirfd(folder), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0'; // readlink does not terminate
        unsigned long long inode = 0;
        // Links to files, pipes and the like do not match the pattern and are passed over.
        if (sscanf(target, "socket:[%llu]", &inode) == 1)
            visit(strtol(entry->d_name, nullptr, 10), inode, context);
    }
    closedir(folder);
    return true;
}

} // namespace quorvel::csysinfo
