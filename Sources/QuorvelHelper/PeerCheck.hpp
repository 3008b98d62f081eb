#pragma once
// Who is on the other end of an accepted connection, decided once before a byte of it is read: the peer's
// credentials from the kernel, its process pinned by a pidfd and its start time, its executable exactly the
// installed, root-owned app or companion tool, and the identity note in that executable carrying our team.
// Only the active local user, members of the "quorvel" group and root are served.

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quorvel {

struct PeerIdentity {
    enum class Role { app, companion };
    pid_t pid = 0;
    uid_t uid = 0;
    Role role = Role::companion;
    // The process's start in clock ticks since boot (field 22 of /proc/<pid>/stat).
    unsigned long long startTicks = 0;
};

struct PeerPolicy {
    // The installed programs, compared exactly (never by suffix).
    std::string appPath;
    std::string companionPath;
    // The helper's own team; without one nobody is served.
    std::optional<std::string> team;
    // Whether a user may be served at all (see allowedUser).
    std::function<bool(uid_t uid, gid_t gid, pid_t pid)> userAllowed;

    // The bundle around the helper's own executable (…/Contents/MacOS/QuorvelHelper).
    static PeerPolicy forHelperAt(const std::string& helperExecutable, std::optional<std::string> team);
};

// Root, a user with an active session on a local seat, or a member of the "quorvel" group.
bool allowedUser(uid_t uid, gid_t gid, pid_t pid);

// The identity of the peer on `socket`, or absent with the reason in `whyNot`.
std::optional<PeerIdentity> checkPeer(int socket, const PeerPolicy& policy, std::string& whyNot);

// The start ticks of a process, from /proc/<pid>/stat; absent when it is gone or unreadable.
std::optional<unsigned long long> processStartTicks(pid_t pid);

// Whether `path` is a regular file owned by root and writable by nobody else, in folders owned by root
// that nobody else can write to (a world-writable folder passes only with the sticky bit, as /tmp).
bool isRootOwnedAndProtected(const std::string& path, std::string& whyNot);

} // namespace quorvel
