#pragma once
// The helper link over the helper's Unix socket. It talks only to a socket inside a folder owned by root and
// writable by nobody else, whose peer runs as root: an unprivileged program cannot stand in for the helper.

#include "QuorvelApp/Helper/HelperConnection.hpp"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace quorvel {

class SocketHelperConnection final : public HelperConnection {
public:
    // Connects; nothing when the socket is missing, not protected, or its peer is not `helperUid`.
    // `onInvalidated` runs (on the reader thread) once the connection has ended.
    static std::shared_ptr<SocketHelperConnection> connect(const std::string& path, uid_t helperUid,
                                                     std::function<void()> onInvalidated, std::string& whyNot);
    ~SocketHelperConnection() override;

    void send(HelperRequest request, Completion done) override;
    std::optional<HelperReply> sendAndWait(HelperRequest request, double timeoutSeconds) override;
    void invalidate() override;

private:
    explicit SocketHelperConnection(int fd, std::function<void()> onInvalidated);
    void readReplies();
    void fail();

    int fd_;
    std::function<void()> onInvalidated_;
    std::mutex mutex_;
    std::map<std::uint64_t, Completion> pending_;
    std::uint64_t nextId_ = 1;
    bool dead_ = false;
    std::mutex writeMutex_;
    std::thread reader_;
};

} // namespace quorvel
