#pragma once
// Who sits at this machine: the users with an active session on a local seat, as logind keeps them. The helper
// lets only them (and root) change the fans, and a hold ends when its user's session stops being active. On a
// machine without logind nobody has such a session, so only root may change the fans there.

#include <mutex>
#include <set>
#include <sys/types.h>

namespace quorvel {

class LocalSessions {
public:
    virtual ~LocalSessions() = default;
    // Whether `uid` has an active session on a seat right now.
    virtual bool isActiveLocalUser(uid_t uid) const = 0;

    // Root, or the user of an active local session.
    bool mayChangeFans(uid_t uid) const { return uid == 0 || isActiveLocalUser(uid); }
};

// logind's sessions, read through sd-login (libsystemd, opened when first asked).
class LogindSessions final : public LocalSessions {
public:
    bool isActiveLocalUser(uid_t uid) const override;
};

// Sessions set by hand, for tests and for a helper run on a fixture tree.
class FixedSessions final : public LocalSessions {
public:
    explicit FixedSessions(std::set<uid_t> active = {}) : active_(std::move(active)) {}
    bool isActiveLocalUser(uid_t uid) const override;
    void setActive(uid_t uid, bool active);

private:
    mutable std::mutex lock_;
    std::set<uid_t> active_;
};

} // namespace quorvel
