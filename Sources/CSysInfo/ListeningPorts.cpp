// csi_listening_ports: the process's socket inodes from /proc/<pid>/fd, matched against the listening sockets
// of /proc/<pid>/net/tcp and tcp6.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/SocketDescriptors.hpp"
#include "CSysInfo/SysRoot.hpp"
#include "CSysInfo/TcpTable.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace quorvel::csysinfo;

namespace {

// A small growable array with malloc/free, freed when the call ends.
template <typename T> struct ScratchArray {
    T* items = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    // Frees the block whichever way the function returns. A copy of the struct would hold the same
    // pointer and free it again, so it is passed by pointer or reference.
    ~ScratchArray() { free(items); }
    bool append(const T& item)
    {
        // The first append finds 0 == 0 and allocates 32 slots; the 33rd doubles that to 64.
        // realloc moves the items as raw bytes, so T must be a plain type with no constructor or
        // pointer into itself.
        if (count == capacity) {
            size_t grown = capacity == 0 ? 32 : capacity * 2;
            // The result goes to a separate pointer: when realloc fails the old block is still
            // valid, and items, count and capacity stay as they were.
            T* moved = static_cast<T*>(realloc(items, grown * sizeof(T)));
            if (moved == nullptr)
                return false;
            items = moved;
            capacity = grown;
        }
        items[count++] = item;
        return true;
    }
};

// The descriptor number is kept beside the inode just for the sort in socketInodes; the caller
// receives the inodes alone.
struct SocketDescriptor {
    long fd;
    uint64_t inode;
};

// Socket inodes of the process's descriptors, in descriptor order.
bool socketInodes(int32_t pid, ScratchArray<uint64_t>* inodes)
{
    ScratchArray<SocketDescriptor> sockets;
    char path[PATH_MAX];
    if (!rootPath(path, sizeof path, "proc/%d/fd", pid))
        return false;
    // The lambda captures nothing and reaches the array through context, so the cast must name the
    // same type as the &sockets passed below.
    auto keep = [](long fd, uint64_t inode, void* context) {
        static_cast<ScratchArray<SocketDescriptor>*>(context)->append({fd, inode});
    };
    if (!forEachSocketDescriptor(path, keep, &sockets))
        return false;
    // procfs lists descriptors in order already; this keeps "first found" stable on other file systems.
    std::sort(sockets.items, sockets.items + sockets.count,
              [](const SocketDescriptor& a, const SocketDescriptor& b) { return a.fd < b.fd; });
    for (size_t i = 0; i < sockets.count; ++i)
        inodes->append(sockets.items[i].inode);
    return true;
}

bool contains(const ScratchArray<uint64_t>& inodes, uint64_t inode)
{
    for (size_t i = 0; i < inodes.count; ++i)
        if (inodes.items[i] == inode)
            return true;
    return false;
}

// Listening sockets of one table whose inode belongs to the process. The process's own network namespace view
// comes first; the reader's view serves when that is missing.
void listeningSockets(int32_t pid, bool ipv6, const ScratchArray<uint64_t>& inodes,
                      ScratchArray<TcpSocket>* out)
{
    const char* table = ipv6 ? "tcp6" : "tcp";
    char path[PATH_MAX];
    FILE* file = nullptr;
    if (rootPath(path, sizeof path, "proc/%d/net/%s", pid, table))
        file = openTable(path);
    // Reached when the path did not fit or the file did not open. A process table that opens but
    // holds no rows counts as an answer and does not lead here.
    if (file == nullptr && rootPath(path, sizeof path, "proc/net/%s", table))
        file = openTable(path);
    // A table that opens in neither place adds nothing to out and is not an error, so the other IP
    // version is still reported.
    if (file == nullptr)
        return;
    TcpSocket socket;
    // One TcpSocket is reused for each line and append copies it. The inode search comes last
    // because it scans the whole array, and so runs just for listening sockets with a port.
    forEachLine(file, [&](char* line) {
        if (parseTcpLine(line, ipv6, &socket) && socket.isListening() && socket.localPort != 0 &&
            contains(inodes, socket.inode))
            out->append(socket);
        return true;
    });
}

} // namespace

// Joins two lists on the inode: the process's socket descriptors and the listening rows of both
// TCP tables. The result has one entry per port, in the order of the lowest descriptor that
// listens on it. Bad arguments, an unreadable descriptor folder and a process that listens on
// nothing all return 0.
extern "C" int csi_listening_ports(int32_t pid, csi_port* out, int capacity)
{
    if (out == nullptr || capacity <= 0 || pid <= 0)
        return 0;
    ScratchArray<uint64_t> inodes;
    // With no sockets nothing could match, so neither table is read.
    if (!socketInodes(pid, &inodes) || inodes.count == 0)
        return 0;
    ScratchArray<TcpSocket> listeners;
    listeningSockets(pid, false, inodes, &listeners);
    listeningSockets(pid, true, inodes, &listeners);

    int written = 0;
    // The outer loop runs over inodes, not listeners, because that is what carries descriptor
    // order into out. An inode held by two descriptors comes up twice; the second time its port is
    // found in out and adds no entry.
    for (size_t i = 0; i < inodes.count && written < capacity; ++i) {
        for (size_t j = 0; j < listeners.count; ++j) {
            const TcpSocket& socket = listeners.items[j];
            if (socket.inode != inodes.items[i])
                continue;
            bool loopback = socket.isLoopback();
            int existing = -1;
            // Ports in out are unique, so at most one entry matches.
            for (int k = 0; k < written; ++k)
                if (out[k].port == socket.localPort)
                    existing = k;
            if (existing >= 0) {
                if (!loopback)
                    out[existing].loopback_only = false;
            } else if (written < capacity) {
                out[written].port = socket.localPort;
                out[written].loopback_only = loopback;
                // Set by the first socket seen on the port; a later one of the other IP version
                // does not change it.
                out[written].ipv6 = socket.ipv6;
                ++written;
            }
        }
    }
    return written;
}

// Reports the listeners in the reader's own view of the tables, whoever owns them, with the inode
// so that a caller can match owners itself. Unlike csi_listening_ports it does not merge: a port
// open on both IPv4 and IPv6 sockets gives two entries.
extern "C" int csi_listening_sockets(csi_listener* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    int written = 0;
    for (bool ipv6 : {false, true}) {
        char path[PATH_MAX];
        FILE* file = rootPath(path, sizeof path, "proc/net/%s", ipv6 ? "tcp6" : "tcp") ? openTable(path) : nullptr;
        if (file == nullptr)
            continue;
        TcpSocket socket;
        forEachLine(file, [&](char* line) {
            if (parseTcpLine(line, ipv6, &socket) && socket.isListening() && socket.localPort != 0)
                out[written++] = csi_listener{socket.inode, socket.localPort, socket.isLoopback(), ipv6};
            return written < capacity;
        });
    }
    return written;
}

// Here -1 means bad arguments or a folder that could not be read, while 0 means the process was
// read and has no sockets. Inodes come in the order they are visited, unsorted and with duplicates
// kept.
extern "C" int csi_socket_inodes(int32_t pid, uint64_t* out, int capacity)
{
    if (out == nullptr || capacity <= 0 || pid <= 0)
        return -1;
    char path[PATH_MAX];
    if (!rootPath(path, sizeof path, "proc/%d/fd", pid))
        return -1;
    struct Kept {
        uint64_t* out;
        int capacity;
        int written;
    } kept{out, capacity, 0};
    auto keep = [](long, uint64_t inode, void* context) {
        auto* into = static_cast<Kept*>(context);
        // Once out is full the visit goes on but further inodes are dropped, so a result equal to
        // capacity may be a cut list.
        if (into->written < into->capacity)
            into->out[into->written++] = inode;
    };
    if (!forEachSocketDescriptor(path, keep, &kept))
        return -1;
    return kept.written;
}
