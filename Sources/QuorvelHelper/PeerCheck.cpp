#include "QuorvelHelper/PeerCheck.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelHelper/SocketHolders.hpp"
#include "QuorvelShared/IdentityNote.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr const char* serviceGroup = "quorvel";
// SO_PEERPIDFD, for C libraries whose headers predate it.
constexpr int peerPidfdOption = 77;

int openPidfd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool processEnded(int pidfd)
{
    pollfd entry{pidfd, POLLIN, 0};
    return poll(&entry, 1, 0) != 0; // readable (or an error) once the process has exited
}

std::optional<gid_t> groupID(const char* name)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return found->gr_gid;
}

// The supplementary groups of a process, from its status file.
std::vector<gid_t> processGroups(pid_t pid)
{
    std::vector<gid_t> groups;
    std::optional<std::string> status = sysfile::read("/proc/" + std::to_string(pid) + "/status", 65536);
    if (!status)
        return groups;
    auto at = status->find("\nGroups:");
    if (at == std::string::npos)
        return groups;
    std::size_t end = status->find('\n', at + 1);
    std::string line = status->substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
    std::size_t position = 0;
    while (position < line.size()) {
        std::size_t next = line.find_first_not_of(" \t", position);
        if (next == std::string::npos)
            break;
        std::size_t stop = line.find_first_of(" \t", next);
        try {
            groups.push_back(static_cast<gid_t>(std::stoul(line.substr(next, stop - next))));
        } catch (...) {
        }
        position = stop == std::string::npos ? line.size() : stop;
    }
    return groups;
}

} // namespace

PeerPolicy PeerPolicy::forHelperAt(const std::string& helperExecutable, std::optional<std::string> team,
                                   const LocalSessions& sessions)
{
    PeerPolicy policy;
    std::optional<std::filesystem::path> contents = Identifiers::bundleContents(helperExecutable);
    if (contents) {
        policy.appPath = (*contents / "MacOS/Quorvel").string();
        policy.companionPath = (*contents / "Helpers/quorvel").string();
    }
    policy.team = std::move(team);
    policy.userAllowed = [&sessions](uid_t uid, gid_t gid, pid_t pid) {
        return allowedUser(uid, gid, pid, sessions);
    };
    return policy;
}

bool allowedUser(uid_t uid, gid_t gid, pid_t pid, const LocalSessions& sessions)
{
    if (uid == 0)
        return true;
    // The group first: an installed socket admits only its members, so the seat check (and libsystemd)
    // is needed only for a socket made without the group.
    if (std::optional<gid_t> group = groupID(serviceGroup)) {
        if (gid == *group)
            return true;
        for (gid_t member : processGroups(pid))
            if (member == *group)
                return true;
    }
    // An active session on a local seat: the person at this machine.
    return sessions.isActiveLocalUser(uid);
}

std::optional<unsigned long long> processStartTicks(pid_t pid)
{
    std::optional<std::string> stat = sysfile::read("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!stat)
        return std::nullopt;
    // The command name may hold spaces and ')': fields are counted after its last ')'.
    std::size_t close = stat->rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::size_t position = close + 1;
    for (int field = 3; field <= 22; ++field) {
        position = stat->find_first_not_of(' ', position);
        if (position == std::string::npos)
            return std::nullopt;
        std::size_t end = stat->find(' ', position);
        if (field == 22) {
            try {
                return std::stoull(stat->substr(position, end - position));
            } catch (...) {
                return std::nullopt;
            }
        }
        position = end;
    }
    return std::nullopt;
}

std::optional<pid_t> tracerOf(pid_t pid)
{
    std::optional<std::string> status = sysfile::read("/proc/" + std::to_string(pid) + "/status", 65536);
    if (!status)
        return std::nullopt;
    auto at = status->find("\nTracerPid:");
    if (at == std::string::npos)
        return std::nullopt;
    try {
        return static_cast<pid_t>(std::stol(status->substr(at + 11, 24)));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> loaderInjection(pid_t pid)
{
    // Root reads any process's start-up environment; a variable set later by the program itself cannot have
    // changed what the loader did.
    std::optional<std::string> environment = sysfile::read("/proc/" + std::to_string(pid) + "/environ", 1u << 20);
    if (!environment)
        return std::string("(the environment is unreadable)");
    std::string_view rest = *environment;
    while (!rest.empty()) {
        std::size_t end = rest.find('\0');
        std::string_view entry = rest.substr(0, end);
        for (std::string_view name : {"LD_PRELOAD=", "LD_AUDIT=", "LD_LIBRARY_PATH="})
            if (entry.size() > name.size() && entry.starts_with(name))
                return std::string(name.substr(0, name.size() - 1));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

namespace {

// Whether `executable` is exactly the installed app or tool (never compared by suffix).
bool isOurProgram(const std::optional<std::string>& executable, const PeerPolicy& policy, std::string& whyNot)
{
    if (executable && ((!policy.appPath.empty() && *executable == policy.appPath) ||
                       (!policy.companionPath.empty() && *executable == policy.companionPath)))
        return true;
    whyNot = "executable " + executable.value_or("(unreadable)") + " is not the installed app or tool";
    return false;
}

// The kernel's pidfd of the process that connected (Linux 6.5 and later); -1 when it has none to give.
int connectingProcessFd(int socket)
{
    int pidfd = -1;
    socklen_t length = sizeof pidfd;
    if (getsockopt(socket, SOL_SOCKET, peerPidfdOption, &pidfd, &length) != 0 || length != sizeof pidfd)
        return -1;
    fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return pidfd;
}

// The pid a pidfd refers to, from its fdinfo; absent once the process has ended (-1 there).
std::optional<pid_t> pidOf(int pidfd)
{
    std::optional<std::string> info = sysfile::read("/proc/self/fdinfo/" + std::to_string(pidfd), 4096);
    auto at = info ? info->find("\nPid:") : std::string::npos;
    if (at == std::string::npos)
        return std::nullopt;
    try {
        long pid = std::stol(info->substr(at + 5, 24));
        return pid > 0 ? std::optional<pid_t>(static_cast<pid_t>(pid)) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<struct stat> runningExecutable(pid_t pid)
{
    struct stat info{};
    if (stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

// The process of `pid`, pinned: a pidfd that refers to it and its start time, read while the pidfd shows it
// alive (so the pid was not reused in between).
bool pin(int pidfd, pid_t pid, unsigned long long& startTicks)
{
    std::optional<unsigned long long> before = processStartTicks(pid);
    if (!before || processEnded(pidfd))
        return false;
    startTicks = *before;
    return processStartTicks(pid) == before;
}

// Whether the pinned process holds the peer's socket, with every descriptor on it close-on-exec (the app and
// the tool open theirs so; a socket that outlived an exec is not: it was connected by the program before).
// That no other process uses it is checked on every message, by the sender the kernel names (HelperListener).
bool holdsItself(const PeerIdentity& peer, std::string& whyNot)
{
    std::optional<SocketHolder> holder = socketHeldBy(peer.pid, peer.peerSocket);
    if (!holder) {
        whyNot = "the process no longer holds the connection";
        return false;
    }
    if (!holder->closeOnExec) {
        whyNot = "the connection was opened before the program was started (not close-on-exec)";
        return false;
    }
    return true;
}

// The checks that hold for the whole connection, after the first one: same process, same file, untraced,
// still holding the connection itself, and alone in holding it among its user's processes.
bool unchanged(int pidfd, const PeerIdentity& peer, std::string& whyNot)
{
    if (processEnded(pidfd) || processStartTicks(peer.pid) != peer.startTicks) {
        whyNot = "the process has ended";
        return false;
    }
    std::optional<struct stat> executable = runningExecutable(peer.pid);
    if (!executable || executable->st_dev != peer.exeDevice || executable->st_ino != peer.exeInode) {
        whyNot = "the process runs another program now";
        return false;
    }
    if (std::optional<pid_t> tracer = tracerOf(peer.pid); tracer != pid_t(0)) {
        whyNot = tracer ? "the process is traced by " + std::to_string(*tracer) : "the process has ended";
        return false;
    }
    if (!holdsItself(peer, whyNot))
        return false;
    if (std::optional<pid_t> other = otherHolderOf(peer.peerSocket, peer.pid, peer.uid)) {
        whyNot = "process " + std::to_string(*other) + " holds the connection too";
        return false;
    }
    // Last, so that a process that ended during the reads (and its pid reused) is not taken for the peer.
    if (processEnded(pidfd)) {
        whyNot = "the process has ended";
        return false;
    }
    return true;
}

} // namespace

PinnedPeer::~PinnedPeer()
{
    if (pidfd_ >= 0)
        close(pidfd_);
}

PinnedPeer::PinnedPeer(PinnedPeer&& other) noexcept : identity_(other.identity_), pidfd_(other.pidfd_)
{
    other.pidfd_ = -1;
}

bool PinnedPeer::stillTheSame(std::string& whyNot) const
{
    return unchanged(pidfd_, identity_, whyNot);
}

bool runsOurProgram(pid_t pid, const PeerPolicy& policy, std::string& whyNot)
{
    return isOurProgram(sysfile::readLink("/proc/" + std::to_string(pid) + "/exe"), policy, whyNot);
}

std::optional<PinnedPeer> checkPeer(int socket, const PeerPolicy& policy, std::string& whyNot)
{
    if (!policy.team) {
        whyNot = "this helper carries no team";
        return std::nullopt;
    }
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.pid <= 0) {
        whyNot = "no peer credentials";
        return std::nullopt;
    }
    const pid_t pid = credentials.pid;
    if (!policy.userAllowed || !policy.userAllowed(credentials.uid, credentials.gid, pid)) {
        whyNot = "uid " + std::to_string(credentials.uid) + " is neither the active user nor in the group";
        return std::nullopt;
    }
    // Pin the process: the kernel's pidfd of the very process that connected, else one opened on its pid
    // (whether that is still the connecting process is proven below, by its holding the socket).
    int pidfd = connectingProcessFd(socket);
    if (pidfd >= 0 && pidOf(pidfd) != pid) {
        close(pidfd);
        whyNot = "the process that connected has ended";
        return std::nullopt;
    }
    if (pidfd < 0)
        pidfd = openPidfd(pid);
    if (pidfd < 0) {
        whyNot = "the process is gone";
        return std::nullopt;
    }
    struct Owned {
        int fd;
        ~Owned()
        {
            if (fd >= 0)
                close(fd);
        }
    } owned{pidfd};
    PeerIdentity identity{pid, credentials.uid, PeerIdentity::Role::companion, 0};
    if (!pin(pidfd, pid, identity.startTicks)) {
        whyNot = "the process is gone";
        return std::nullopt;
    }
    const std::string exeLink = "/proc/" + std::to_string(pid) + "/exe";
    std::optional<std::string> executable = sysfile::readLink(exeLink);
    if (!isOurProgram(executable, policy, whyNot))
        return std::nullopt;
    if (*executable == policy.appPath)
        identity.role = PeerIdentity::Role::app;
    if (!isRootOwnedAndProtected(*executable, whyNot))
        return std::nullopt;
    // The note is read from the very file the process runs, which must still be the one at the path.
    int exe = open(exeLink.c_str(), O_RDONLY | O_CLOEXEC);
    if (exe < 0) {
        whyNot = "the executable can't be opened";
        return std::nullopt;
    }
    struct stat running{}, installed{};
    bool same = fstat(exe, &running) == 0 && stat(executable->c_str(), &installed) == 0 &&
                running.st_dev == installed.st_dev && running.st_ino == installed.st_ino;
    std::optional<IdentityNote> note = same ? IdentityNote::read(exe) : std::nullopt;
    close(exe);
    const std::string_view expected =
        identity.role == PeerIdentity::Role::app ? Identifiers::appBundleID : Identifiers::cliIdentifier;
    if (!note || note->team != *policy.team || note->identifier != expected) {
        whyNot = "the executable does not carry our identity";
        return std::nullopt;
    }
    identity.exeDevice = running.st_dev;
    identity.exeInode = running.st_ino;
    if (std::optional<std::string> variable = loaderInjection(pid)) {
        whyNot = "the process was started with " + *variable;
        return std::nullopt;
    }
    std::optional<ino_t> peerSocket = peerSocketInode(socket);
    if (!peerSocket) {
        whyNot = "the kernel doesn't say which socket is the peer's";
        return std::nullopt;
    }
    identity.peerSocket = *peerSocket;
    if (!unchanged(pidfd, identity, whyNot))
        return std::nullopt;
    owned.fd = -1;
    return PinnedPeer(identity, pidfd);
}

} // namespace quorvel
