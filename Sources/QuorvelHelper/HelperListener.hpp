#pragma once
// The helper's listening socket: each accepted connection is checked (PeerCheck) before any of its bytes is
// read, then served on its own thread, one request at a time in the order they arrive, with frames capped
// in size. Connections are served side by side, so the app and the companion tool never wait on each other.
// The checked process is checked again before every request, reads included; a connection whose peer is no
// longer that process alone is closed and what it held is given back. A connection that sends no whole frame
// within 5 seconds of connecting, or leaves one half-sent for 5 seconds, is closed (the app reconnects when it
// needs to). Which connections are kept when there are too many is ConnectionPool's rule; lines about
// refused connections go through RefusalLog.

#include "QuorvelHelper/ConnectionPool.hpp"
#include "QuorvelHelper/PeerCheck.hpp"
#include "QuorvelHelper/RefusalLog.hpp"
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
    ConnectionPool::Limits pool;
};

class HelperListener {
public:
    using Handler = std::function<HelperReply(const HelperRequest&, const PeerIdentity&, ConnectionState&)>;
    // Called when a connection is closed because its peer changed, with what the connection held.
    using OnDistrust = std::function<void(const ConnectionState&)>;
    // Whether a user is the one at this machine, whose connections always get in.
    using AtTheMachine = std::function<bool(uid_t)>;
    // Threads serving connections at most, checked or not; a connection beyond is closed unread.
    static constexpr int maxThreads = 128;

    using Limits = ListenerLimits;

    // `listenFd`: a listening Unix stream socket (from systemd or bindSocket); the listener owns it.
    // `onAccept` runs for each connection whose peer passed the check.
    HelperListener(int listenFd, PeerPolicy policy, Handler handler, std::function<void()> onAccept,
                   OnDistrust onDistrust = {}, Limits limits = {}, AtTheMachine atTheMachine = {},
                   const Clock& clock = SystemClock::shared());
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
    void accept();
    void serve(int connection, ConnectionPool::Id id, uid_t uid);
    // Checks the peer and finds the connection room; false when it is refused.
    std::optional<PinnedPeer> admit(int connection, ConnectionPool::Id id, uid_t uid);
    void touch(ConnectionPool::Id id, const ConnectionState& state);
    // Closes the connections the pool let go and writes the refusal counts that are due.
    void sweep();
    // Ends `ids`' connections (their threads see the end and close them); with poolLock_ held.
    void endLocked(const std::vector<ConnectionPool::Id>& ids);
    void wake();

    int listenFd_;
    int wakeFd_;
    PeerPolicy policy_;
    Handler handler_;
    std::function<void()> onAccept_;
    OnDistrust onDistrust_;
    Limits limits_;
    AtTheMachine atTheMachine_;
    RefusalLog refusals_;
    std::mutex poolLock_;
    ConnectionPool pool_;
    // The socket of every connection being served, until its thread closes it.
    std::map<ConnectionPool::Id, int> sockets_;
    ConnectionPool::Id nextId_ = 1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> threads_{0};
};

} // namespace quorvel
