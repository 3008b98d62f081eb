#pragma once
// The helper's listening socket: each accepted connection is checked (PeerCheck) before any of its bytes is
// read, then served on its own thread, one request at a time in the order they arrive, with frames capped
// in size. Connections are served side by side, so the app and the companion tool never wait on each other.
// The checked process is checked again before every request that changes something and at least every
// 10 seconds for reads; a connection whose peer is no longer that process is closed and what it held is given
// back. A connection that sends no whole frame within 5 seconds of connecting, or leaves one half-sent for 5
// seconds, is closed (the app reconnects when it needs to), and one user has at most 4 connections.

#include "QuorvelHelper/PeerCheck.hpp"
#include "QuorvelShared/HelperProtocol.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel {

// What a connection has taken that outlives its requests.
struct ConnectionState {
    bool holdsFans = false;
};

struct ListenerLimits {
    // For the first whole frame after connecting, and for the rest of a frame once begun.
    double frameSeconds = 5;
    // Reads between two checks of the peer at most this far apart.
    double recheckSeconds = 10;
    int perUser = 4;
};

class HelperListener {
public:
    using Handler = std::function<HelperReply(const HelperRequest&, const PeerIdentity&, ConnectionState&)>;
    // Called when a connection is closed because its peer changed, with what the connection held.
    using OnDistrust = std::function<void(const ConnectionState&)>;
    static constexpr int maxConnections = 32;

    using Limits = ListenerLimits;

    // `listenFd`: a listening Unix stream socket (from systemd or bindSocket); the listener owns it.
    // `onAccept` runs for each connection whose peer passed the check.
    HelperListener(int listenFd, PeerPolicy policy, Handler handler, std::function<void()> onAccept,
                   OnDistrust onDistrust = {}, Limits limits = {});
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
    // Counts a connection of `uid`; false when the user already has the most allowed.
    bool admitUser(uid_t uid);
    void releaseUser(uid_t uid);

    int listenFd_;
    int wakeFd_;
    PeerPolicy policy_;
    Handler handler_;
    std::function<void()> onAccept_;
    OnDistrust onDistrust_;
    Limits limits_;
    std::mutex usersLock_;
    std::map<uid_t, int> perUser_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> connections_{0};
};

} // namespace quorvel
