#pragma once
// The pending deadlines of one serial queue: one-shot work and repeating timers, in nanoseconds on the
// monotonic clock. Pure bookkeeping with no clock of its own, so the firing rules are tested with made-up
// times.

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

class TimerSchedule {
public:
    // Arms `id` (replacing an earlier arming): due at `deadline`, then every `interval` (0 or less = once).
    // `leeway` is how late it may fire, so that neighbouring deadlines can be served by one wake-up.
    void set(std::uint64_t id, std::int64_t deadline, std::int64_t interval = 0, std::int64_t leeway = 0);
    bool remove(std::uint64_t id);
    void clear();

    bool contains(std::uint64_t id) const { return index_.count(id) != 0; }
    bool empty() const { return index_.empty(); }
    std::optional<std::int64_t> earliestDeadline() const;

    // When the queue should wake next: the earliest deadline, pushed later to pick up further deadlines as
    // long as that stays within every picked entry's leeway. Absent when nothing is armed.
    std::optional<std::int64_t> nextWake() const;

    // The entries due at `now`, earliest deadline first. One-shot entries leave the schedule; repeating ones
    // move to their first deadline after `now` on their original grid (missed beats are skipped, not
    // replayed, and the period does not drift).
    std::vector<std::uint64_t> takeDue(std::int64_t now);

private:
    struct Entry {
        std::uint64_t id = 0;
        std::int64_t interval = 0;
        std::int64_t leeway = 0;
    };
    using Key = std::pair<std::int64_t, std::uint64_t>; // deadline, arming order

    std::map<Key, Entry> byDeadline_;
    std::unordered_map<std::uint64_t, Key> index_;
    std::uint64_t sequence_ = 0;
};

} // namespace quorvel
