/*
 * Keeps one table of connections, each either waiting for its check or checked, and picks which go
 * when room runs out. An id enters through addUnchecked, is promoted by admit, kept fresh by
 * touch, and leaves through remove, expired or an eviction. The pool only forgets ids: closing the
 * connections behind the ids it returns is up to the caller.
 */
#include "QuorvelHelper/ConnectionPool.hpp"

namespace quorvel {

std::vector<ConnectionPool::Id> ConnectionPool::addUnchecked(Id id)
{
    std::vector<Id> dropped;
    // Counts afresh after each drop: with a limit of 8 and 8 waiting, one goes, 7 remain and the
    // new one makes 8. When nobody is left to drop the loop ends, even with a limit of zero.
    for (;;) {
        int waiting = 0;
        std::optional<Id> oldest;
        for (const auto& [other, entry] : entries_)
            if (!entry.checked) {
                ++waiting;
                if (!oldest || entry.lastActive < entries_.at(*oldest).lastActive)
                    oldest = other;
            }
        if (waiting < limits_.unchecked || !oldest)
            break;
        entries_.erase(*oldest);
        dropped.push_back(*oldest);
    }
    entries_[id] = Entry{0, false, false, clock_.uptime()};
    return dropped;
}

ConnectionPool::Admission ConnectionPool::admit(Id id, uid_t uid, bool atTheMachine)
{
    Admission admission;
    auto found = entries_.find(id);
    if (found == entries_.end() || found->second.checked) {
        admission.refusal = "it waited too long among unchecked connections";
        return admission;
    }
    // Strictly greater, as in expired: with the 2-second limit, a check that ends at exactly 2 s
    // still passes.
    if (clock_.uptime() - found->second.lastActive > limits_.checkSeconds) {
        entries_.erase(found);
        admission.refusal = "its check took too long";
        return admission;
    }
    // Room is made for the user at this machine only; everyone else waits for a connection to end.
    auto makeRoom = [&](std::optional<uid_t> among) {
        std::optional<Id> victim = atTheMachine ? longestIdle(among) : std::nullopt;
        if (!victim)
            return false;
        entries_.erase(*victim);
        admission.closed.push_back(*victim);
        return true;
    };
    // The user's own limit comes first because closing one of their connections lowers both
    // counts: at 4 of 4 and 32 of 32 it leaves 3 and 31, and no other user loses one.
    if (checkedOf(uid) >= limits_.perUser && !makeRoom(uid)) {
        entries_.erase(id);
        admission.refusal = "the user has the most connections allowed";
        return admission;
    }
    if (checkedCount() >= limits_.total && !makeRoom(std::nullopt)) {
        entries_.erase(id);
        admission.refusal = "the helper has the most connections it keeps";
        return admission;
    }
    // Still in the table after makeRoom, since longestIdle picks checked entries only and this one
    // is unchecked until now.
    Entry& entry = entries_.at(id);
    entry.uid = uid;
    entry.checked = true;
    entry.lastActive = clock_.uptime();
    admission.admitted = true;
    return admission;
}

void ConnectionPool::touch(Id id, bool holds)
{
    auto found = entries_.find(id);
    if (found == entries_.end())
        return;
    found->second.lastActive = clock_.uptime();
    found->second.holds = holds;
}

void ConnectionPool::remove(Id id)
{
    entries_.erase(id);
}

std::vector<ConnectionPool::Id> ConnectionPool::expired()
{
    std::vector<Id> ended;
    const double now = clock_.uptime();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& entry = it->second;
        bool over = entry.checked ? !entry.holds && now - entry.lastActive >= limits_.idleSeconds
                                  : now - entry.lastActive > limits_.checkSeconds;
        if (over) {
            ended.push_back(it->first);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

int ConnectionPool::checkedOf(uid_t uid) const
{
    int count = 0;
    for (const auto& [id, entry] : entries_)
        count += entry.checked && entry.uid == uid;
    return count;
}

int ConnectionPool::checkedCount() const
{
    int count = 0;
    for (const auto& [id, entry] : entries_)
        count += entry.checked;
    return count;
}

std::optional<ConnectionPool::Id> ConnectionPool::longestIdle(std::optional<uid_t> uid) const
{
    std::optional<Id> found;
    double since = 0;
    for (const auto& [id, entry] : entries_) {
        if (!entry.checked || entry.holds || (uid && entry.uid != *uid))
            continue;
        // On a tie the lower id is kept, as the map runs in id order.
        if (!found || entry.lastActive < since) {
            found = id;
            since = entry.lastActive;
        }
    }
    return found;
}

} // namespace quorvel
