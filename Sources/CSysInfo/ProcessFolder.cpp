// csi_process_cwd.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/SysRoot.hpp"

#include <climits>
#include <unistd.h>

using namespace quorvel::csysinfo;

// A path longer than size - 1 bytes is cut and still returns 1; the returns before readlink leave
// the buffer untouched.
extern "C" int csi_process_cwd(int32_t pid, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0 || pid <= 0)
        return 0;
    char path[PATH_MAX];
    if (!rootPath(path, sizeof path, "proc/%d/cwd", pid))
        return 0;
    // readlink cuts silently and does not terminate the text.
    ssize_t length = readlink(path, buffer, static_cast<size_t>(size) - 1);
    if (length < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // The read was limited to size - 1 bytes, so the terminator lands at index size - 1 at the
    // furthest.
    buffer[length] = '\0';
    return length > 0 ? 1 : 0;
}
