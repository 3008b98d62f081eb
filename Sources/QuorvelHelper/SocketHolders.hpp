#pragma once
// Who holds the other end of a Unix connection: the peer socket's inode (from the kernel's socket
// diagnostics) and whether a process has a descriptor open on it (from /proc/<pid>/fd), and how.

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorvel {

struct SocketHolder {
    pid_t pid = 0;
    // Every descriptor the process has on the socket is close-on-exec. One that is not was either opened so
    // by a program that is not ours or outlived an exec, as a socket connected before `exec` of our app does.
    bool closeOnExec = true;
    bool operator==(const SocketHolder&) const = default;
};

// The inode of the socket at the other end of the connected Unix socket `socket`; absent when the kernel
// does not say (no peer, or no socket diagnostics).
std::optional<ino_t> peerSocketInode(int socket);

// How process `pid` (below `procRoot`) holds the socket `inode`; absent when it has no descriptor on it.
std::optional<SocketHolder> socketHeldBy(pid_t pid, ino_t inode, const std::string& procRoot = "/proc");

// A process of `uid` other than `pid` with a descriptor on the socket `inode` (one copied with pidfd_getfd or
// handed over); absent when there is none. Only the same user's processes can take a copy without the
// holder's help, and those are the ones looked at.
std::optional<pid_t> otherHolderOf(ino_t inode, pid_t pid, uid_t uid, const std::string& procRoot = "/proc");

} // namespace quorvel
