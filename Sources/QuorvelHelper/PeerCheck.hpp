#pragma once
// Who is on the other end of an accepted connection, decided before a byte of it is read: the peer's
// credentials from the kernel, its process pinned by a pidfd (the kernel's own for the connecting process
// where it gives one) and its start time, its executable exactly the installed, root-owned app or companion
// tool with the identity note carrying our team, not traced, not started with loader-injection variables, and
// holding its end of the connection close-on-exec. The peer is a process, not a connection: the same process
// must still run the same file and hold the socket whenever it is checked again, and every message must come
// from it (HelperListener reads the sender of each one from the kernel).
// Only the active local user, members of the "quorvel" group and root are served. None of this tells the app
// from other code running as the same user (a preloaded library, a debugger, its own memory written through
// /proc): it stops accidents and other users' programs. What a served user may do is decided by user, not by
// program (HelperService, FanController).

#include "QuorvelHelper/LocalSessions.hpp"

#include "QuorvelShared/ProtectedPath.hpp"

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
    // The file the process ran when it was checked.
    dev_t exeDevice = 0;
    ino_t exeInode = 0;
    // The peer's own end of the connection.
    ino_t peerSocket = 0;
};

// A checked peer, pinned by a pidfd of its process for the life of the connection.
class PinnedPeer {
public:
    PinnedPeer(PeerIdentity identity, int pidfd) : identity_(identity), pidfd_(pidfd) {}
    ~PinnedPeer();
    PinnedPeer(PinnedPeer&& other) noexcept;
    PinnedPeer& operator=(PinnedPeer&&) = delete;
    PinnedPeer(const PinnedPeer&) = delete;

    const PeerIdentity& identity() const { return identity_; }
    // Whether the pinned process still runs, with the same start time and executable (device and inode),
    // untraced, and still holds its end of the connection; the reason when not.
    bool stillTheSame(std::string& whyNot) const;

private:
    PeerIdentity identity_;
    int pidfd_;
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
    static PeerPolicy forHelperAt(const std::string& helperExecutable, std::optional<std::string> team,
                                  const LocalSessions& sessions);
};

// Root, a user with an active session on a local seat, or a member of the "quorvel" group.
bool allowedUser(uid_t uid, gid_t gid, pid_t pid, const LocalSessions& sessions);

// Whether process `pid` runs one of the policy's programs, by path alone: the quick first look that keeps
// other programs' connections from waiting for the whole check. The reason when not.
bool runsOurProgram(pid_t pid, const PeerPolicy& policy, std::string& whyNot);

// The peer on `socket`, checked and pinned, or absent with the reason in `whyNot`.
std::optional<PinnedPeer> checkPeer(int socket, const PeerPolicy& policy, std::string& whyNot);

// The pid of the process tracing `pid` (0 when none); absent when it is gone.
std::optional<pid_t> tracerOf(pid_t pid);
// The first loader-injection variable (LD_PRELOAD, LD_AUDIT, LD_LIBRARY_PATH) with a value in the environment
// the process was started with; also reported when the environment cannot be read.
std::optional<std::string> loaderInjection(pid_t pid);

// The start ticks of a process, from /proc/<pid>/stat; absent when it is gone or unreadable.
std::optional<unsigned long long> processStartTicks(pid_t pid);


} // namespace quorvel
