#include "QuorvelHelper/LocalSessions.hpp"

#include "QuorvelHelper/SystemdLibrary.hpp"

namespace quorvel {

bool LogindSessions::isActiveLocalUser(uid_t uid) const
{
    const SystemdLibrary* systemd = SystemdLibrary::shared();
    // The number of seats on which the user's session is the active one; an error when logind keeps no state.
    return systemd && systemd->uidGetSeats(uid, 1, nullptr) > 0;
}

bool FixedSessions::isActiveLocalUser(uid_t uid) const
{
    std::lock_guard guard(lock_);
    return active_.count(uid) > 0;
}

void FixedSessions::setActive(uid_t uid, bool active)
{
    std::lock_guard guard(lock_);
    if (active)
        active_.insert(uid);
    else
        active_.erase(uid);
}

} // namespace quorvel
