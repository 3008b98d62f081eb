#pragma once
// Which connections the helper keeps when it cannot keep them all, so that nobody can lock the app out.
// A connection whose peer is still being checked waits in a small pool of its own, under a short deadline,
// the oldest dropped first when the pool is full: connections that will never pass cannot keep out one
// that will. Only checked connections count against the per-user and overall limits. The user at this
// machine always gets in: when their own limit or the overall one is full, the checked connection that has
// been idle longest and holds nothing is closed for them. A checked connection that has sent nothing for a
// while and holds nothing is closed too (its client reconnects when it needs to).
// Not thread-safe: the listener guards it with its lock.

#include "QuorvelCore/Clock/Clock.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace quorvel {

class ConnectionPool {
public:
    using Id = std::uint64_t;
    struct Limits {
        int unchecked = 8;
        double checkSeconds = 2;
        int perUser = 4;
        int total = 32;
        double idleSeconds = 60;
    };
    struct Admission {
        bool admitted = false;
        // Why not, when not admitted.
        const char* refusal = nullptr;
        // Connections closed to make room (already forgotten here).
        std::vector<Id> closed;
    };

    ConnectionPool(Limits limits, const Clock& clock) : limits_(limits), clock_(clock) {}

    // A new connection whose peer is not checked yet; returns the ones dropped to make room for it.
    std::vector<Id> addUnchecked(Id id);
    // The peer of `id` passed its check: it joins the checked connections of `uid` when it is still waiting
    // and within its deadline, and there is room (made for the user at this machine, `atTheMachine`).
    Admission admit(Id id, uid_t uid, bool atTheMachine);
    // A checked connection sent or was answered something just now; `holds`: it holds the fans.
    void touch(Id id, bool holds);
    void remove(Id id);
    // Connections past their check deadline, and idle checked ones holding nothing; forgotten here and
    // returned to be closed.
    std::vector<Id> expired();

    int checkedOf(uid_t uid) const;
    bool contains(Id id) const { return entries_.count(id) > 0; }

private:
    struct Entry {
        uid_t uid = 0;
        bool checked = false;
        bool holds = false;
        // When it was accepted, then when it last sent or was answered something.
        double lastActive = 0;
    };
    // The checked connection idle longest that holds nothing, among those of `uid` (or of everyone).
    std::optional<Id> longestIdle(std::optional<uid_t> uid) const;
    int checkedCount() const;

    Limits limits_;
    const Clock& clock_;
    std::map<Id, Entry> entries_;
};

} // namespace quorvel
