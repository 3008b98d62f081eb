#include "QuorvelHelper/HelperListener.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/HelperFrame.hpp"

#include <cerrno>
#include <charconv>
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

HelperListener::HelperListener(int listenFd, PeerPolicy policy, Handler handler, std::function<void()> onAccept)
    : listenFd_(listenFd), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), policy_(std::move(policy)),
      handler_(std::move(handler)), onAccept_(std::move(onAccept))
{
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
    while (!stopping_) {
        pollfd entries[2] = {{wakeFd_, POLLIN, 0}, {listenFd_, static_cast<short>(paused_ ? 0 : POLLIN), 0}};
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "Quorvel: the helper's socket failed: %s\n", std::strerror(errno));
            return;
        }
        if (entries[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto ignored = ::read(wakeFd_, &count, sizeof count);
        }
        if (paused_ || !(entries[1].revents & POLLIN))
            continue;
        int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        if (connections_ >= maxConnections) {
            close(connection);
            continue;
        }
        if (onAccept_)
            onAccept_();
        ++connections_;
        std::thread([this, connection] {
            serve(connection);
            close(connection);
            --connections_;
        }).detach();
    }
}

void HelperListener::serve(int connection)
{
    std::string whyNot;
    std::optional<PeerIdentity> peer = checkPeer(connection, policy_, whyNot);
    if (!peer) {
        std::fprintf(stderr, "Quorvel: refused a connection: %s\n", whyNot.c_str());
        return;
    }
    FrameReader reader(helperRequestLimit);
    std::vector<char> chunk(16384);
    while (!stopping_) {
        ssize_t count = ::read(connection, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        reader.append(chunk.data(), static_cast<std::size_t>(count));
        while (std::optional<std::string> frame = reader.next()) {
            std::optional<HelperRequest> request = HelperRequest::decode(*frame);
            if (!request)
                return; // a peer that speaks something else is not answered further
            std::optional<std::string> reply = handler_(*request, *peer).encode();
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
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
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
