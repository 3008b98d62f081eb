#include "QuorvelHelper/HelperListener.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/HelperFrame.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <grp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr std::size_t largeReply = 64u << 10;
constexpr int firstInheritedFd = 3;

// A decimal number that is the whole of `text`.
std::optional<long long> wholeNumber(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    const char* end = text + std::strlen(text);
    long long value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || stop == text)
        return std::nullopt;
    return value;
}

bool isListeningUnixStream(int fd)
{
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    int type = 0;
    int listening = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    length = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
        return false;
    sockaddr_storage address{};
    length = sizeof address;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.ss_family == AF_UNIX;
}

} // namespace

HelperListener::HelperListener(int listenFd, PeerPolicy policy, Handler handler, std::function<void()> onAccept,
                               OnDistrust onDistrust, Limits limits, AtTheMachine atTheMachine, const Clock& clock)
    : listenFd_(listenFd), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), policy_(std::move(policy)),
      handler_(std::move(handler)), onAccept_(std::move(onAccept)), onDistrust_(std::move(onDistrust)),
      limits_(limits), atTheMachine_(std::move(atTheMachine)), refusals_(clock), pool_(limits.pool, clock)
{
    // Before the first accept: every connection then carries the sender of each message, from its first byte
    // on where the kernel keeps it for connections not yet accepted.
    int on = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
}

HelperListener::~HelperListener()
{
    stop();
    close(listenFd_);
    close(wakeFd_);
}

void HelperListener::wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(wakeFd_, &one, sizeof one);
}

void HelperListener::stop()
{
    stopping_ = true;
    wake();
}

void HelperListener::pauseAccepting()
{
    paused_ = true;
    wake();
}

void HelperListener::resumeAccepting()
{
    paused_ = false;
    wake();
}

void HelperListener::run()
{
    constexpr int sweepMilliseconds = 1000;
    while (!stopping_) {
        pollfd entries[2] = {{wakeFd_, POLLIN, 0}, {listenFd_, static_cast<short>(paused_ ? 0 : POLLIN), 0}};
        int ready = poll(entries, 2, sweepMilliseconds);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "Quorvel: the helper's socket failed: %s\n", std::strerror(errno));
            return;
        }
        sweep();
        if (entries[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto ignored = ::read(wakeFd_, &count, sizeof count);
        }
        if (!paused_ && (entries[1].revents & POLLIN))
            accept();
    }
}

void HelperListener::accept()
{
    int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    // Taken over from the listening socket by the kernel; set again for kernels that do not.
    int on = 1;
    setsockopt(connection, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (threads_ >= maxThreads ||
        getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        close(connection);
        return;
    }
    // Any other program is turned away at once, so a loop of them never takes the place of one that may pass.
    if (std::string whyNot; !runsOurProgram(credentials.pid, policy_, whyNot)) {
        refusals_.report(credentials.uid, "refused a connection: " + whyNot);
        close(connection);
        return;
    }
    ConnectionPool::Id id = 0;
    {
        std::lock_guard lock(poolLock_);
        id = nextId_++;
        endLocked(pool_.addUnchecked(id));
        sockets_[id] = connection;
    }
    ++threads_;
    std::thread([this, connection, id, uid = credentials.uid] {
        serve(connection, id, uid);
        {
            std::lock_guard lock(poolLock_);
            pool_.remove(id);
            sockets_.erase(id);
        }
        close(connection);
        --threads_;
    }).detach();
}

void HelperListener::endLocked(const std::vector<ConnectionPool::Id>& ids)
{
    for (ConnectionPool::Id id : ids)
        if (auto found = sockets_.find(id); found != sockets_.end())
            shutdown(found->second, SHUT_RDWR);
}

void HelperListener::sweep()
{
    {
        std::lock_guard lock(poolLock_);
        endLocked(pool_.expired());
    }
    refusals_.flush();
}

std::optional<PinnedPeer> HelperListener::admit(int connection, ConnectionPool::Id id, uid_t uid)
{
    std::string whyNot;
    std::optional<PinnedPeer> peer = checkPeer(connection, policy_, whyNot);
    if (!peer) {
        refusals_.report(uid, "refused a connection: " + whyNot);
        return std::nullopt;
    }
    const bool atTheMachine = atTheMachine_ && atTheMachine_(uid);
    ConnectionPool::Admission admission;
    {
        std::lock_guard lock(poolLock_);
        admission = pool_.admit(id, uid, atTheMachine);
        endLocked(admission.closed);
    }
    if (!admission.admitted) {
        refusals_.report(uid, std::string("refused a connection: ") + admission.refusal);
        return std::nullopt;
    }
    return peer;
}

void HelperListener::touch(ConnectionPool::Id id, const ConnectionState& state)
{
    std::lock_guard lock(poolLock_);
    pool_.touch(id, state.holdsFans);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Reads what one process sent, with that process's pid as the kernel gives it (0 when it gives none). A
// stream read never joins bytes of two senders.
ssize_t readFromSender(int connection, char* buffer, std::size_t size, pid_t& sender)
{
    iovec data{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t count = recvmsg(connection, &message, MSG_CMSG_CLOEXEC);
    sender = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); count > 0 && header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
            header->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred credentials;
            std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
            sender = credentials.pid;
        } else if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            // Descriptors are never asked for: close whatever a peer sent along.
            std::size_t fds = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < fds; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
                close(fd);
            }
        }
    return count;
}

} // namespace

void HelperListener::serve(int connection, ConnectionPool::Id id, uid_t uid)
{
    const SteadyClock::time_point opened = SteadyClock::now();
    std::optional<PinnedPeer> peer = admit(connection, id, uid);
    if (!peer)
        return;
    // The kernel names the sending process of every message (SO_PASSCRED, from the listening socket). Bytes
    // a kernel queued before the accept without a sender can only be the checked process's own, as it holds
    // its socket close-on-exec and nothing could have been handed on before it was checked.
    std::string whyNot;
    if (onAccept_)
        onAccept_();
    // A peer that stops reading cannot keep its thread writing for ever.
    timeval sendLimit{static_cast<time_t>(limits_.frameSeconds),
                      static_cast<suseconds_t>(std::fmod(limits_.frameSeconds, 1.0) * 1e6)};
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);

    // When the frame now waited for began: the connection's start until the first whole frame, then the
    // first byte of each later one.
    std::optional<SteadyClock::time_point> frameStarted = opened;
    bool anyFrame = false;
    ConnectionState state;
    FrameReader reader(helperRequestLimit);
    std::vector<char> chunk(16384);
    while (!stopping_) {
        int timeout = -1;
        if (frameStarted) {
            double left = limits_.frameSeconds - secondsSince(*frameStarted);
            timeout = left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000));
        }
        pollfd entry{connection, POLLIN, 0};
        int ready = poll(&entry, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return;
        if (ready == 0) {
            refusals_.report(uid, "closed a connection of pid " + std::to_string(peer->identity().pid) +
                                      " that sent no whole request in time");
            return;
        }
        pid_t sender = 0;
        ssize_t count = readFromSender(connection, chunk.data(), chunk.size(), sender);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        // Bytes from any process but the checked one (a child that kept the socket, one it was handed to)
        // end the connection, and what it held is given back.
        if (sender != peer->identity().pid && sender != 0) {
            refusals_.report(uid, "closed a connection of pid " + std::to_string(peer->identity().pid) +
                                      ": it was sent to by another process (" + std::to_string(sender) + ")");
            if (onDistrust_)
                onDistrust_(state);
            return;
        }
        const bool wasWaiting = reader.buffered() > 0;
        bool completed = false;
        reader.append(chunk.data(), static_cast<std::size_t>(count));
        while (std::optional<std::string> frame = reader.next()) {
            completed = true;
            std::optional<HelperRequest> request = HelperRequest::decode(*frame);
            if (!request)
                return; // a peer that speaks something else is not answered further
            // Every request, reads too: a tracer or a second holder is noticed before it is answered anything.
            if (!peer->stillTheSame(whyNot)) {
                refusals_.report(uid, "closed a connection of pid " + std::to_string(peer->identity().pid) + ": " +
                                          whyNot);
                if (onDistrust_)
                    onDistrust_(state);
                return;
            }
            touch(id, state);
            std::optional<std::string> reply = handler_(*request, peer->identity(), state).encode();
            touch(id, state);
            if (!reply || !sysfile::writeAll(connection, encodeFrame(*reply)))
                return;
            // A statistics batch passes through a few large strings; hand their pages back so the helper
            // stays small between requests.
            if (reply->size() > largeReply) {
                reply.reset();
                malloc_trim(0);
            }
        }
        if (reader.failed())
            return;
        anyFrame = anyFrame || completed;
        if (!anyFrame)
            continue; // the first frame is still due within the limit of connecting
        if (reader.buffered() == 0)
            frameStarted.reset();
        else if (completed || !wasWaiting)
            frameStarted = SteadyClock::now(); // a new frame began in these bytes
    }
}

std::optional<int> HelperListener::inheritedSocket()
{
    // systemd's socket activation: LISTEN_PID names the process meant, LISTEN_FDS counts the sockets passed
    // from descriptor 3 on. The variables are dropped either way so that no child takes them for its own.
    std::optional<long long> pid = wholeNumber(std::getenv("LISTEN_PID"));
    std::optional<long long> count = wholeNumber(std::getenv("LISTEN_FDS"));
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (!pid || *pid != getpid() || !count || *count < 1 || *count > INT_MAX - firstInheritedFd)
        return std::nullopt;
    for (int fd = firstInheritedFd; fd < firstInheritedFd + static_cast<int>(*count); ++fd)
        if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
            return std::nullopt;
    return isListeningUnixStream(firstInheritedFd) ? std::optional<int>(firstInheritedFd) : std::nullopt;
}

std::optional<int> HelperListener::bindSocket(const std::string& path, std::string& error)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "the socket path is too long";
        return std::nullopt;
    }
    struct stat existing{};
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = path + " exists and is not a socket";
            return std::nullopt;
        }
        unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0) {
        error = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return std::nullopt;
    }
    chmod(path.c_str(), 0660);
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrnam_r("quorvel", &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        [[maybe_unused]] int ignored = chown(path.c_str(), 0, found->gr_gid);
    return fd;
}

} // namespace quorvel
