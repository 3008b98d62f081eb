// csi_network_totals and csi_network_interfaces: /proc/net/dev counters of the physical interfaces that are
// up.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <sys/stat.h>

using namespace quorvel::csysinfo;

namespace {

bool hasPhysicalName(const char* name)
{
    static const char* const prefixes[] = {"en", "eth", "wl", "ww"};
    for (const char* prefix : prefixes)
        if (strncmp(name, prefix, strlen(prefix)) == 0)
            return true;
    return false;
}

// Real hardware has a device link in sysfs; virtual interfaces (bridges, veth, tun, docker) have none.
bool isCountedInterface(const char* name)
{
    if (strcmp(name, "lo") == 0)
        return false;
    char path[PATH_MAX];
    unsigned long long flags = 0;
    if (!rootPath(path, sizeof path, "sys/class/net/%s/flags", name) || !readNumber(path, &flags) ||
        (flags & IFF_UP) == 0)
        return false;
    if (hasPhysicalName(name))
        return true;
    struct stat link {};
    return rootPath(path, sizeof path, "sys/class/net/%s/device", name) && lstat(path, &link) == 0;
}

// Parses "  name: rx_bytes rx_packets ... (8 receive fields) tx_bytes ...". False for the two header lines.
bool parseDevLine(char* line, csi_netif* out)
{
    char* colon = strchr(line, ':');
    if (colon == nullptr)
        return false;
    *colon = '\0';
    char* name = line;
    while (*name == ' ')
        ++name;
    size_t length = strlen(name);
    if (length == 0 || length >= sizeof out->name)
        return false;
    char* cursor = colon + 1;
    unsigned long long values[9] = {};
    for (unsigned long long& value : values) {
        while (*cursor == ' ')
            ++cursor;
        if (*cursor == '-' || *cursor == '+')
            return false; // strtoull would wrap a negative counter to an absurd one
        char* end = nullptr;
        value = strtoull(cursor, &end, 10);
        if (end == cursor)
            return false;
        cursor = end;
    }
    memset(out, 0, sizeof *out);
    memcpy(out->name, name, length);
    out->bytes_in = values[0];
    out->bytes_out = values[8];
    return true;
}

// Calls visit for each counted interface; false when /proc/net/dev cannot be read. Line by line, because a
// machine with many virtual interfaces has a long table.
template <typename Visit> bool forEachCountedInterface(Visit visit)
{
    char path[PATH_MAX];
    if (!rootPath(path, sizeof path, "proc/net/dev"))
        return false;
    FILE* file = openTable(path);
    if (file == nullptr)
        return false;
    forEachLine(file, [&](char* line) {
        csi_netif interface;
        return !(parseDevLine(line, &interface) && isCountedInterface(interface.name) && !visit(interface));
    });
    return true;
}

} // namespace

extern "C" int csi_network_totals(uint64_t* bytes_in, uint64_t* bytes_out)
{
    if (bytes_in == nullptr || bytes_out == nullptr)
        return 0;
    uint64_t in = 0, out = 0;
    bool read = forEachCountedInterface([&](const csi_netif& interface) {
        in += interface.bytes_in;
        out += interface.bytes_out;
        return true;
    });
    if (!read)
        return 0;
    *bytes_in = in;
    *bytes_out = out;
    return 1;
}

extern "C" int csi_network_interfaces(csi_netif* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    int written = 0;
    forEachCountedInterface([&](const csi_netif& interface) {
        out[written++] = interface;
        return written < capacity;
    });
    return written;
}
