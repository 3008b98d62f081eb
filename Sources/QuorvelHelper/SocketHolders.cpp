/*
 * Finds a connection's far end in two steps that share an inode number. A netlink query to the
 * kernel turns our socket into its peer's inode; scans of /proc then look for descriptors whose
 * link names that inode, in one given process or across the processes of a user. The scan across
 * processes runs the single-process one on each candidate. Nothing is cached, so an answer
 * describes the moment of the scan and may be outdated by the next call.
 */
#include "QuorvelHelper/SocketHolders.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// unique_ptr skips its deleter for null, so a failed opendir never reaches closedir.
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Picks process and descriptor entries out of /proc listings, passing over ".", ".." and names
// such as "self".
bool isNumber(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// The peer inode from one diagnostics answer; absent when it holds none.
std::optional<ino_t> peerFromAnswer(const char* buffer, ssize_t length, ino_t asked)
{
    for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, static_cast<unsigned>(length));
         header = NLMSG_NEXT(header, length)) {
        // A netlink error answer, as for an inode the kernel doesn't know, has another type and
        // ends the search here.
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
            return std::nullopt;
        auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
        if (message->udiag_ino != asked)
            continue;
        int remaining = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
        // An attribute's length counts its header but not its padding, so the step is the aligned
        // length: a peer attribute is 4 bytes of header plus 4 of inode. Padding can take the
        // remainder below zero, hence the signed comparison; the minimum length keeps a
        // zero-length attribute from looping forever.
        for (auto* attribute = reinterpret_cast<const nlattr*>(message + 1);
             remaining >= static_cast<int>(sizeof(nlattr)) && attribute->nla_len >= sizeof(nlattr) &&
             attribute->nla_len <= remaining;
             remaining -= NLA_ALIGN(attribute->nla_len),
                        attribute = reinterpret_cast<const nlattr*>(reinterpret_cast<const char*>(attribute) +
                                                                    NLA_ALIGN(attribute->nla_len))) {
            // The mask drops the flag bits that netlink keeps in the type's top bits.
            if ((attribute->nla_type & NLA_TYPE_MASK) == UNIX_DIAG_PEER &&
                attribute->nla_len >= NLA_HDRLEN + sizeof(std::uint32_t)) {
                std::uint32_t peer = 0;
                std::memcpy(&peer, reinterpret_cast<const char*>(attribute) + NLA_HDRLEN, sizeof peer);
                return static_cast<ino_t>(peer);
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The descriptor's open flags, from /proc/<pid>/fdinfo/<fd> ("flags:\t02000002", octal).
std::optional<unsigned long> descriptorFlags(int fdinfoDirectory, const char* name)
{
    int fd = openat(fdinfoDirectory, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[512];
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return std::nullopt;
    text[length] = '\0';
    const char* flags = std::strstr(text, "flags:");
    if (!flags)
        return std::nullopt;
    char* end = nullptr;
    // Base 8 is given outright. In "02000002" the 02000000 is O_CLOEXEC on x86 and the final 2 is
    // O_RDWR. An end still at the start means there were no digits.
    unsigned long value = std::strtoul(flags + 6, &end, 8);
    return end == flags + 6 ? std::nullopt : std::optional<unsigned long>(value);
}

// Whether any of the process's user ids (real, effective, saved, file system) is `uid`, from its status file
// (not from the owner of /proc/<pid>, which turns to root when a process makes itself not dumpable).
bool runsAs(int procDirectory, const char* pid, uid_t uid)
{
    int fd = openat(procDirectory, (std::string(pid) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[4096];
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return false;
    text[length] = '\0';
    // The newline ties the match to the start of a line, so the same text inside another field
    // isn't taken for it.
    const char* line = std::strstr(text, "\nUid:");
    if (!line)
        return false;
    char* cursor = const_cast<char*>(line) + 5;
    // With "Uid: 1000 1000 0 0", both 1000 and 0 match. strtoul skips the tabs between fields and
    // leaves the cursor after each number.
    for (int field = 0; field < 4; ++field) {
        char* end = nullptr;
        unsigned long value = std::strtoul(cursor, &end, 10);
        if (end == cursor)
            return false;
        if (value == uid)
            return true;
        cursor = end;
    }
    return false;
}

} // namespace

std::optional<ino_t> peerSocketInode(int socket)
{
    struct stat own {};
    // For a socket, fstat gives the same inode number that the diagnostics and the /proc links
    // use.
    if (fstat(socket, &own) != 0 || !S_ISSOCK(own.st_mode))
        return std::nullopt;
    Descriptor diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (diag.fd < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without the dump flag the kernel looks up the one socket named by the inode instead of
    // listing them all.
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = ~0u;
    ask.request.udiag_ino = static_cast<std::uint32_t>(own.st_ino);
    ask.request.udiag_show = UDIAG_SHOW_PEER;
    ask.request.udiag_cookie[0] = ask.request.udiag_cookie[1] = ~0u; // no cookie
    // The port id left at zero addresses the kernel itself.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(diag.fd, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return std::nullopt;
    // The answer is parsed in place through header pointers, so the buffer needs their alignment.
    alignas(nlmsghdr) char answer[8192];
    ssize_t length = recv(diag.fd, answer, sizeof answer, 0);
    if (length <= 0)
        return std::nullopt;
    return peerFromAnswer(answer, length, own.st_ino);
}

std::optional<SocketHolder> socketHeldBy(pid_t pid, ino_t inode, const std::string& procRoot)
{
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    const std::string base = procRoot + "/" + std::to_string(pid);
    Directory descriptors(opendir((base + "/fd").c_str()));
    if (!descriptors)
        return std::nullopt;
    // Failing to open this doesn't end the scan: holders are still found, but count as not
    // close-on-exec.
    Descriptor info(open((base + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::optional<SocketHolder> holder;
    while (dirent* entry = readdir(descriptors.get())) {
        if (!isNumber(entry->d_name))
            continue;
        char target[64];
        ssize_t length = readlinkat(dirfd(descriptors.get()), entry->d_name, target, sizeof target);
        // readlinkat adds no terminator, so length is compared before bytes. Inode 48213 gives
        // "socket:[48213]", 14 characters; a link cut off at 64 is longer than any wanted text and
        // can't match.
        if (length != static_cast<ssize_t>(wanted.size()) || wanted.compare(0, wanted.size(), target, length) != 0)
            continue;
        if (!holder)
            holder = SocketHolder{pid, true};
        std::optional<unsigned long> flags = info.fd >= 0 ? descriptorFlags(info.fd, entry->d_name) : std::nullopt;
        // The scan goes on past the first match because a single descriptor without the flag
        // settles the answer, and nothing sets it back. Unreadable flags count the same way, for
        // instance when the descriptor was closed since its link was read.
        if (!flags || (*flags & O_CLOEXEC) == 0)
            holder->closeOnExec = false;
    }
    return holder;
}

std::optional<pid_t> otherHolderOf(ino_t inode, pid_t pid, uid_t uid, const std::string& procRoot)
{
    Directory processes(opendir(procRoot.c_str()));
    if (!processes)
        return std::nullopt;
    while (dirent* entry = readdir(processes.get())) {
        if (!isNumber(entry->d_name))
            continue;
        pid_t other = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        // The user test comes first: it reads one file, while the holder test walks a whole
        // descriptor table.
        if (other == pid || !runsAs(dirfd(processes.get()), entry->d_name, uid))
            continue;
        // The first match in directory order is returned, so with several holders the choice among
        // them means nothing.
        if (socketHeldBy(other, inode, procRoot))
            return other;
    }
    return std::nullopt;
}

} // namespace quorvel
