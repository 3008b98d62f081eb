// csi_responsible_pid: on Linux the process responsible for another is the first process of the systemd app
// scope (app-<launcher>-<id>-<random>.scope) that the desktop started the app in.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/ProcFiles.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

using namespace quorvel::csysinfo;

namespace {

// Finds the unified-hierarchy ("0::") path in a cgroup file and cuts it after its app scope component.
// False when the process is not inside an app scope.
bool appScopePath(char* cgroupText, const char** scopePath)
{
    char* line = cgroupText;
    while (line != nullptr && *line != '\0') {
        char* next = strchr(line, '\n');
        if (next != nullptr)
            *next++ = '\0';
        if (strncmp(line, "0::/", 4) == 0) {
            char* path = line + 3;
            for (char* component = path + 1; component != nullptr && *component != '\0';) {
                char* slash = strchr(component, '/');
                size_t length = slash != nullptr ? static_cast<size_t>(slash - component) : strlen(component);
                bool isScope = length > 10 && strncmp(component, "app-", 4) == 0 &&
                               strncmp(component + length - 6, ".scope", 6) == 0;
                bool isParent = length == 2 && strncmp(component, "..", 2) == 0;
                if (isParent)
                    return false;
                if (isScope) {
                    component[length] = '\0';
                    *scopePath = path;
                    return true;
                }
                component = slash != nullptr ? slash + 1 : nullptr;
            }
            return false;
        }
        line = next;
    }
    return false;
}

bool startTicksOf(int32_t pid, uint64_t* startTicks)
{
    char path[PATH_MAX];
    char text[1024];
    StatFields stat;
    if (!rootPath(path, sizeof path, "proc/%d/stat", pid))
        return false;
    ssize_t length = readText(path, text, sizeof text);
    if (length <= 0 || !parseStat(text, static_cast<size_t>(length), &stat))
        return false;
    *startTicks = stat.startTicks;
    return true;
}

} // namespace

extern "C" int32_t csi_responsible_pid(int32_t pid)
{
    if (pid <= 0)
        return -1;
    char path[PATH_MAX];
    char cgroupText[4096];
    const char* scope = nullptr;
    if (!rootPath(path, sizeof path, "proc/%d/cgroup", pid) ||
        readText(path, cgroupText, sizeof cgroupText) <= 0 || !appScopePath(cgroupText, &scope))
        return -1;

    char members[16384];
    if (!rootPath(path, sizeof path, "sys/fs/cgroup%s/cgroup.procs", scope) ||
        readText(path, members, sizeof members) <= 0)
        return -1;

    // The oldest member started the scope; equal start ticks go to the lower pid.
    int32_t oldest = -1;
    uint64_t oldestStart = 0;
    for (char* cursor = members; *cursor != '\0';) {
        char* end = nullptr;
        long member = strtol(cursor, &end, 10);
        if (end == cursor)
            break;
        cursor = end;
        uint64_t start = 0;
        if (member <= 0 || member > INT32_MAX || !startTicksOf(static_cast<int32_t>(member), &start))
            continue;
        if (oldest < 0 || start < oldestStart || (start == oldestStart && member < oldest)) {
            oldest = static_cast<int32_t>(member);
            oldestStart = start;
        }
    }
    return oldest;
}
