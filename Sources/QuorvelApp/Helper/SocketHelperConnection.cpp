/*
 * Opens the helper's Unix socket after checking who owns it, then matches framed replies to
 * requests by id. send() parks a completion in pending_ and writes the frame; the reader thread
 * takes the completion out when the reply arrives. When reading ends for whatever reason, fail()
 * marks the link dead and completes what is left with nothing. invalidate() only shuts the socket
 * down, which leads the reader there. mutex_ guards pending_, nextId_ and dead_, while writeMutex_
 * keeps frames from mixing.
 */
#include "QuorvelApp/Helper/SocketHelperConnection.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/HelperFrame.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel {

std::shared_ptr<SocketHelperConnection> SocketHelperConnection::connect(const std::string& path, uid_t helperUid,
                                                            std::function<void()> onInvalidated,
                                                            std::string& whyNot)
{
    sockaddr_un address{};
    // The path must be shorter than the field, so that the zeroed address keeps a terminating null
    // after the copy.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        whyNot = "bad socket path";
        return nullptr;
    }
    // Only the helper's owner may have made the folder and the socket in it.
    struct stat folder{};
    std::string parent = std::filesystem::path(path).parent_path().string();
    // lstat() doesn't follow a link, so a symbolic link in the folder's place fails the directory
    // test.
    if (lstat(parent.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != helperUid ||
        (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        whyNot = parent + " is not a protected folder of the helper's";
        return nullptr;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Read before close(), which may change errno.
        whyNot = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    // The kernel supplies these credentials, so the check doesn't depend on anything the peer says
    // about itself.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != helperUid) {
        whyNot = "the peer is not the helper";
        close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_shared can't call it.
    return std::shared_ptr<SocketHelperConnection>(new SocketHelperConnection(fd, std::move(onInvalidated)));
}

SocketHelperConnection::SocketHelperConnection(int fd, std::function<void()> onInvalidated)
    : fd_(fd), onInvalidated_(std::move(onInvalidated))
{
    // Started in the body, once all members exist, since the reader uses the mutex and the map
    // straight away.
    reader_ = std::thread([this] { readReplies(); });
}

SocketHelperConnection::~SocketHelperConnection()
{
    // Wakes a reader blocked in read(); without it the join below would last until the helper
    // closed its end.
    invalidate();
    if (reader_.joinable()) {
        if (reader_.get_id() == std::this_thread::get_id())
            reader_.detach();
        else
            reader_.join();
    }
    close(fd_);
}

void SocketHelperConnection::invalidate()
{
    // shutdown() rather than close(): it ends a blocked read but keeps the descriptor number
    // taken, so no other file can get it while the reader still uses it. Completions run on the
    // reader thread, not here.
    shutdown(fd_, SHUT_RDWR);
}

void SocketHelperConnection::fail()
{
    std::map<std::uint64_t, Completion> waiting;
    {
        std::lock_guard lock(mutex_);
        if (dead_)
            return;
        // Set under the same lock as the swap, so send() can't add a request after the map was
        // emptied and leave it waiting forever.
        dead_ = true;
        waiting.swap(pending_);
    }
    // Run without the lock, because a completion may call send(), which takes it.
    for (auto& [id, done] : waiting)
        done(std::nullopt);
    if (onInvalidated_)
        onInvalidated_();
}

void SocketHelperConnection::readReplies()
{
    FrameReader reader(helperReplyLimit);
    std::vector<char> chunk(65536);
    for (;;) {
        ssize_t count = ::read(fd_, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        // Zero means the other end closed or invalidate() was called; a negative count is a read
        // error.
        if (count <= 0)
            break;
        reader.append(chunk.data(), static_cast<std::size_t>(count));
        // One read may bring several frames or only part of one; the rest stays in the reader for
        // the next round.
        while (std::optional<std::string> frame = reader.next()) {
            std::optional<HelperReply> reply = HelperReply::decode(*frame);
            if (!reply)
                continue;
            Completion done;
            {
                std::lock_guard lock(mutex_);
                auto found = pending_.find(reply->id);
                // A reply to an id nobody waits for is dropped.
                if (found == pending_.end())
                    continue;
                done = std::move(found->second);
                // Erased before the completion runs, so a second reply with the same id finds
                // nothing.
                pending_.erase(found);
            }
            done(std::move(reply));
        }
        if (reader.failed())
            break;
    }
    fail();
}

namespace {

// A helper that refuses us closes the socket; writing to it must fail, not raise SIGPIPE and end the app.
bool sendWhole(int fd, std::string_view frame)
{
    // send() may take only part of a frame: if it accepts 60 of 100 bytes, the loop goes on with
    // the last 40.
    while (!frame.empty()) {
        ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        frame.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

void SocketHelperConnection::send(HelperRequest request, Completion done)
{
    bool taken = false;
    {
        std::lock_guard lock(mutex_);
        if (!dead_) {
            request.id = nextId_++;
            // Entered before the frame is written, since the reply could otherwise arrive before
            // its completion is there.
            pending_.emplace(request.id, std::move(done));
            taken = true;
        }
    }
    if (!taken) {
        done(std::nullopt);
        return;
    }
    bool written;
    {
        // A lock of its own, because a write can block on a full socket and the reader needs
        // mutex_ to deliver replies meanwhile.
        std::lock_guard lock(writeMutex_);
        written = sendWhole(fd_, encodeFrame(request.encode()));
    }
    if (!written)
        invalidate(); // the reader notices and fails everything waiting
}

std::optional<HelperReply> SocketHelperConnection::sendAndWait(HelperRequest request, double timeoutSeconds)
{
    // Shared with the completion, which may still run after this call has timed out and returned.
    // Don't call this from a completion on the reader thread: the reply could not be read while it
    // waits.
    auto promise = std::make_shared<std::promise<std::optional<HelperReply>>>();
    auto future = promise->get_future();
    send(request, [promise](std::optional<HelperReply> reply) { promise->set_value(std::move(reply)); });
    if (future.wait_for(std::chrono::duration<double>(timeoutSeconds)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

} // namespace quorvel
