/*
 * Keeps each armed id in two maps that must change together: one ordered by deadline and arming
 * number, for finding what is due, and one from id to that key, for removal. Taking due entries
 * erases them first and re-arms repeating ones afterwards through the same set method. Leeway and
 * interval sums that would overflow stop at the largest value.
 */
#include "Platform/Dispatch/TimerSchedule.hpp"

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b)
        return std::numeric_limits<std::int64_t>::max();
    return a + b;
}

} // namespace

void TimerSchedule::set(std::uint64_t id, std::int64_t deadline, std::int64_t interval, std::int64_t leeway)
{
    remove(id);
    // The arming number keeps equal deadlines apart and fires them in arming order.
    Key key{deadline, sequence_++};
    byDeadline_.emplace(key,
                        Entry{id, std::max<std::int64_t>(interval, 0), std::max<std::int64_t>(leeway, 0)});
    index_[id] = key;
}

bool TimerSchedule::remove(std::uint64_t id)
{
    auto found = index_.find(id);
    if (found == index_.end())
        return false;
    byDeadline_.erase(found->second);
    index_.erase(found);
    return true;
}

void TimerSchedule::clear()
{
    byDeadline_.clear();
    index_.clear();
}

std::optional<std::int64_t> TimerSchedule::earliestDeadline() const
{
    if (byDeadline_.empty())
        return std::nullopt;
    return byDeadline_.begin()->first.first;
}

std::optional<std::int64_t> TimerSchedule::nextWake() const
{
    if (byDeadline_.empty())
        return std::nullopt;
    std::int64_t wake = byDeadline_.begin()->first.first;
    std::int64_t latestAllowed = std::numeric_limits<std::int64_t>::max();
    // With deadlines 100, 130 and 145 and leeways 50, 10 and 0, the limit falls from 150 to 140,
    // so 145 is left out and the wake is 130.
    for (const auto& [key, entry] : byDeadline_) {
        if (key.first > latestAllowed)
            break;
        wake = key.first;
        latestAllowed = std::min(latestAllowed, saturatingAdd(key.first, entry.leeway));
    }
    return wake;
}

std::vector<std::uint64_t> TimerSchedule::takeDue(std::int64_t now)
{
    std::vector<std::uint64_t> due;
    std::vector<std::pair<Entry, std::int64_t>> rearm;
    while (!byDeadline_.empty() && byDeadline_.begin()->first.first <= now) {
        auto first = byDeadline_.begin();
        Entry entry = first->second;
        std::int64_t deadline = first->first.first;
        byDeadline_.erase(first);
        index_.erase(entry.id);
        due.push_back(entry.id);
        if (entry.interval > 0) {
            // For deadline 100, interval 30 and now 175, missed is 3 and next is 190; the division
            // test below stops the product overflowing.
            std::int64_t missed = (now - deadline) / entry.interval + 1;
            std::int64_t next = deadline;
            if (missed > (std::numeric_limits<std::int64_t>::max() - deadline) / entry.interval)
                next = std::numeric_limits<std::int64_t>::max();
            else
                next = deadline + missed * entry.interval;
            rearm.emplace_back(entry, next);
        }
    }
    for (const auto& [entry, next] : rearm)
        set(entry.id, next, entry.interval, entry.leeway);
    return due;
}

} // namespace quorvel
