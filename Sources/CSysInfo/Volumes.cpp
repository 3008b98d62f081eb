// csi_volume_holders and csi_volume_used.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace quorvel::csysinfo;

namespace {

bool onVolume(int folder, const char* name, dev_t volume)
{
    // Flags of 0 make fstatat follow links, so cwd, root and the fd entries are judged by the file
    // they point to. A failed lookup counts as not on the volume.
    struct stat target {};
    return fstatat(folder, name, &target, 0) == 0 && target.st_dev == volume;
}

bool descriptorOnVolume(int processFolder, dev_t volume)
{
    int fdFolder = openat(processFolder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0)
        return false;
    DIR* folder = fdopendir(fdFolder);
    if (folder == nullptr) {
        // fdopendir takes over the descriptor when it succeeds, so it is closed by hand just on
        // this path; otherwise closedir releases it.
        close(fdFolder);
        return false;
    }
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && onVolume(dirfd(folder), entry->d_name, volume)) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

// Mapped files (libraries, memory-mapped data) keep a volume busy too; maps names their device as "MM:mm".
bool mappingOnVolume(int processFolder, dev_t volume)
{
    int fd = openat(processFolder, "maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    FILE* maps = fdopen(fd, "re");
    if (maps == nullptr) {
        close(fd);
        return false;
    }
    bool found = false;
    forEachLine(maps, [&](char* line) {
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // The skipped fields are address range, permissions and offset, and they do not add to the
        // count of 3. Device numbers are hexadecimal, so "fd:00" is major 253, minor 0. Anonymous
        // mappings have inode 0 and are ignored.
        if (sscanf(line, "%*s %*s %*s %x:%x %llu", &major, &minor, &inode) == 3 && inode != 0)
            found = makedev(major, minor) == volume;
        return !found;
    });
    return found;
}

bool holdsVolume(int processFolder, dev_t volume)
{
    // Ordered from cheap to costly: two lookups, then the descriptor folder, then the whole maps
    // file. The first hit ends the search.
    return onVolume(processFolder, "cwd", volume) || onVolume(processFolder, "root", volume) ||
           descriptorOnVolume(processFolder, volume) || mappingOnVolume(processFolder, volume);
}

// mountinfo escapes blanks, tabs, newlines and backslashes in paths as octal "\ooo".
void unescapeMountPath(char* text)
{
    // Rewrites in place, which works because the output is never longer than the input. "\040"
    // becomes 0*64 + 4*8 + 0 = 32, a blank. Limiting the first digit to 3 keeps the value within
    // one byte.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (in[0] == '\\' && in[1] >= '0' && in[1] <= '3' && in[2] >= '0' && in[2] <= '7' && in[3] >= '0' &&
            in[3] <= '7') {
            *out++ = static_cast<char>((in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0'));
            in += 3;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

bool isMountPoint(const char* path)
{
    char mountinfo[PATH_MAX];
    if (!rootPath(mountinfo, sizeof mountinfo, "proc/self/mountinfo"))
        return false;
    FILE* file = openTable(mountinfo);
    if (file == nullptr)
        return false;
    bool found = false;
    forEachLine(file, [&](char* line) {
        // Fields: mount id, parent id, major:minor, root, mount point, ...
        char* save = nullptr;
        char* field = strtok_r(line, " ", &save);
        // Four more tokens after the first lead to the fifth field, the mount point.
        for (int index = 1; field != nullptr && index < 5; ++index)
            field = strtok_r(nullptr, " ", &save);
        if (field == nullptr)
            return true;
        // Unescaping has to follow the split, or a blank in the path would cut the field in two.
        // The comparison is then exact, so "/mnt/usb/" does not match "/mnt/usb".
        unescapeMountPath(field);
        found = strcmp(field, path) == 0;
        return !found;
    });
    return found;
}

} // namespace

// The volume is the filesystem that contains path, so path may be any file on it. Returns the
// number of pids written, at most capacity; the scan stops when the array is full.
extern "C" int csi_volume_holders(const char* path, int32_t* pids, int capacity)
{
    if (path == nullptr || pids == nullptr || capacity <= 0)
        return 0;
    struct stat volume {};
    if (stat(path, &volume) != 0)
        return 0;
    char procPath[PATH_MAX];
    if (!rootPath(procPath, sizeof procPath, "proc"))
        return 0;
    DIR* proc = opendir(procPath);
    if (proc == nullptr)
        return 0;
    int written = 0;
    while (written < capacity) {
        dirent* entry = readdir(proc);
        if (entry == nullptr)
            break;
        char* end = nullptr;
        long pid = strtol(entry->d_name, &end, 10);
        // Keeps entries whose whole name is a positive number, which drops "self", "sys" and the
        // like.
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid > INT32_MAX)
            continue;
        // Other users' descriptors are unreadable without privilege; those processes are simply not found.
        int processFolder = openat(dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (processFolder < 0)
            continue;
        if (holdsVolume(processFolder, volume.st_dev))
            pids[written++] = static_cast<int32_t>(pid);
        close(processFolder);
    }
    closedir(proc);
    return written;
}

extern "C" uint64_t csi_volume_used(const char* mount_point)
{
    // statvfs accepts any path and describes the filesystem around it, so without this check an
    // ordinary folder would report its parent volume's usage.
    if (mount_point == nullptr || !isMountPoint(mount_point))
        return 0;
    struct statvfs space {};
    if (statvfs(mount_point, &space) != 0 || space.f_blocks < space.f_bfree)
        return 0;
    // Free blocks here include those reserved for root, so reserved space is not counted as used.
    // With 1000 blocks, 400 free and 4096-byte fragments the result is 600 * 4096 = 2,457,600. The
    // check above keeps the unsigned subtraction from wrapping.
    return static_cast<uint64_t>(space.f_blocks - space.f_bfree) * space.f_frsize;
}
