#include "QuorvelHelper/PeerCheck.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelHelper/SystemdLibrary.hpp"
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

bool folderIsProtected(const struct stat& info)
{
    if (info.st_uid != 0)
        return false;
    bool writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !writableByOthers || (info.st_mode & S_ISVTX) != 0;
}

} // namespace

PeerPolicy PeerPolicy::forHelperAt(const std::string& helperExecutable, std::optional<std::string> team)
{
    PeerPolicy policy;
    std::optional<std::filesystem::path> contents = Identifiers::bundleContents(helperExecutable);
    if (contents) {
        policy.appPath = (*contents / "MacOS/Quorvel").string();
        policy.companionPath = (*contents / "Helpers/quorvel").string();
    }
    policy.team = std::move(team);
    policy.userAllowed = allowedUser;
    return policy;
}

bool allowedUser(uid_t uid, gid_t gid, pid_t pid)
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
    const SystemdLibrary* systemd = SystemdLibrary::shared();
    return systemd && systemd->uidGetSeats(uid, 1, nullptr) > 0;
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

bool isRootOwnedAndProtected(const std::string& path, std::string& whyNot)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        whyNot = "not a regular file";
        return false;
    }
    if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        whyNot = "not owned by root or writable by others";
        return false;
    }
    for (std::filesystem::path folder = std::filesystem::path(path).parent_path();;
         folder = folder.parent_path()) {
        struct stat folderInfo{};
        if (lstat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode) ||
            !folderIsProtected(folderInfo)) {
            whyNot = "folder " + folder.string() + " is not protected";
            return false;
        }
        if (folder == folder.parent_path())
            return true;
    }
}

std::optional<PeerIdentity> checkPeer(int socket, const PeerPolicy& policy, std::string& whyNot)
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
    // Pin the process so that a pid reused during the checks is noticed.
    int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        whyNot = "the process is gone";
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{pidfd};
    std::optional<unsigned long long> startTicks = processStartTicks(pid);
    if (!startTicks) {
        whyNot = "the process is gone";
        return std::nullopt;
    }
    const std::string exeLink = "/proc/" + std::to_string(pid) + "/exe";
    std::optional<std::string> executable = sysfile::readLink(exeLink);
    PeerIdentity identity{pid, credentials.uid, PeerIdentity::Role::companion, *startTicks};
    if (executable && !policy.appPath.empty() && *executable == policy.appPath) {
        identity.role = PeerIdentity::Role::app;
    } else if (!(executable && !policy.companionPath.empty() && *executable == policy.companionPath)) {
        whyNot = "executable " + executable.value_or("(unreadable)") + " is not the installed app or tool";
        return std::nullopt;
    }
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
    if (processEnded(pidfd) || processStartTicks(pid) != startTicks) {
        whyNot = "the process changed while it was checked";
        return std::nullopt;
    }
    return identity;
}

} // namespace quorvel
