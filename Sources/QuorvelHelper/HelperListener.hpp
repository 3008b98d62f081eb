#pragma once
// The helper's listening socket: each accepted connection is checked (PeerCheck) before any of its bytes is
// read, then served on its own thread, one request at a time in the order they arrive, with frames capped
// in size. Connections are served side by side, so the app and the companion tool never wait on each other.

#include "QuorvelHelper/PeerCheck.hpp"
#include "QuorvelShared/HelperProtocol.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel {

class HelperListener {
public:
    using Handler = std::function<HelperReply(const HelperRequest&, const PeerIdentity&)>;
    static constexpr int maxConnections = 32;

    // `listenFd`: a listening Unix stream socket (from systemd or bindSocket); the listener owns it.
    HelperListener(int listenFd, PeerPolicy policy, Handler handler, std::function<void()> onAccept);
    ~HelperListener();
    HelperListener(const HelperListener&) = delete;
    HelperListener& operator=(const HelperListener&) = delete;

    // Accepts and serves until stop(); blocks the calling thread.
    void run();
    void stop();
    // While paused, new connections wait in the socket's queue (systemd keeps them for the next start).
    void pauseAccepting();
    void resumeAccepting();

    // The socket systemd handed over (LISTEN_FDS), if any.
    static std::optional<int> inheritedSocket();
    // A socket bound at `path` (an old socket there is replaced), mode 0660, group "quorvel" when it exists.
    static std::optional<int> bindSocket(const std::string& path, std::string& error);

private:
    void serve(int connection);
    void wake();

    int listenFd_;
    int wakeFd_;
    PeerPolicy policy_;
    Handler handler_;
    std::function<void()> onAccept_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> connections_{0};
};

} // namespace quorvel
