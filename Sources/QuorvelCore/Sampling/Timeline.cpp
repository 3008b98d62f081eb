/*
 * Folds snapshots into per-minute averages of total CPU and of each group's share, and answers
 * questions about the recent past from them. record() adds to running sums until a snapshot falls
 * in another minute, when close() turns the sums into a finished minute and clears them. restore()
 * puts earlier minutes in front of those. bars() appends the unfinished minute to a copy of the
 * list, and climbStart() and quietSince() walk that copy from its newest end.
 */
#include "QuorvelCore/Sampling/Timeline.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace quorvel {

void Timeline::record(const Snapshot& snapshot, const MinuteStart& minuteStart)
{
    // Without a usable minute start the snapshot's own time stands in, so snapshots at different
    // times then land in separate minutes.
    double start = minuteStart ? minuteStart(snapshot.at).value_or(snapshot.at) : snapshot.at;
    // close() stamps the finished minute with currentStart_, so it must run before the new start
    // is stored.
    if (currentStart_ && *currentStart_ != start)
        close();
    currentStart_ = start;
    double total = snapshot.system.cpu.total;
    sumTotal_ += total;
    ++samples_;
    for (const AppGroup& group : snapshot.apps)
        if (group.cpuShare >= noticeableShare)
            sumShares_[group.id] += group.cpuShare;
    recent_.push_back({snapshot.uptime, total});
    if (recent_.size() > recentCapacity)
        recent_.erase(recent_.begin(), recent_.end() - recentCapacity);
}

void Timeline::close()
{
    if (!currentStart_ || samples_ < 1)
        return;
    std::vector<std::pair<std::string, double>> sums(sumShares_.begin(), sumShares_.end());
    size_t kept = std::min(sums.size(), sharesPerMinute);
    std::partial_sort(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(kept), sums.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
    Minute minute;
    minute.start = *currentStart_;
    minute.total = sumTotal_ / samples_;
    // Divided by all samples, not only those where the group was noticeable: 30 percent in one of
    // three samples averages to 10.
    for (size_t i = 0; i < kept; ++i)
        minute.shares.emplace(sums[i].first, sums[i].second / samples_);
    minute.isComplete = true;
    minutes_.push_back(std::move(minute));
    if (minutes_.size() > capacity)
        minutes_.erase(minutes_.begin(), minutes_.end() - capacity);
    sumTotal_ = 0;
    sumShares_.clear();
    samples_ = 0;
}

void Timeline::restore(std::vector<Minute> recorded, double currentMinute)
{
    double next = currentStart_.value_or(currentMinute);
    if (!minutes_.empty())
        next = minutes_.front().start;
    std::sort(recorded.begin(), recorded.end(),
              [](const Minute& a, const Minute& b) { return a.start < b.start; });
    std::vector<Minute> taken;
    for (auto minute = recorded.rbegin();
         minute != recorded.rend() && taken.size() + minutes_.size() < capacity; ++minute) {
        if (minute->start >= next)
            continue; // the minute this run is collecting, or a later one: this run's own reading wins
        // Only an unbroken chain is taken: with next at 600, minutes 540 and 480 join, but 360
        // ends the walk because 420 is absent.
        if (minute->start != next - 60)
            break;
        std::vector<std::pair<std::string, double>> shares;
        for (const auto& [id, share] : minute->shares)
            if (share >= noticeableShare)
                shares.emplace_back(id, share);
        size_t kept = std::min(shares.size(), sharesPerMinute);
        std::partial_sort(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(kept), shares.end(),
                          [](const auto& a, const auto& b) { return a.second > b.second; });
        Minute restored{minute->start, minute->total, {}, true};
        restored.shares.insert(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(kept));
        taken.push_back(std::move(restored));
        next = minute->start;
    }
    // The taken minutes run newest first, so reversing them here keeps minutes_ in ascending
    // order.
    minutes_.insert(minutes_.begin(), std::make_move_iterator(taken.rbegin()),
                    std::make_move_iterator(taken.rend()));
}

std::vector<Timeline::Minute> Timeline::bars() const
{
    std::vector<Minute> bars = minutes_;
    if (currentStart_ && samples_ > 0) {
        Minute partial;
        partial.start = *currentStart_;
        partial.total = sumTotal_ / samples_;
        for (const auto& [id, sum] : sumShares_)
            partial.shares.emplace(id, sum / samples_);
        bars.push_back(std::move(partial));
        if (bars.size() > capacity)
            bars.erase(bars.begin(), bars.end() - capacity);
    }
    return bars;
}

std::optional<double> Timeline::climbStart(const std::string& groupID) const
{
    std::vector<Minute> bars = this->bars();
    if (bars.size() < 3)
        return std::nullopt;
    auto last = bars.back().shares.find(groupID);
    if (last == bars.back().shares.end() || last->second < 10)
        return std::nullopt;
    // The walk goes back while the share is at least half its latest value: shares of 2, 12, 18
    // and 20 give a half of 10, so the answer is the start of the minute with 12.
    double half = last->second * 0.5;
    std::optional<double> start;
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        auto share = bar->shares.find(groupID);
        double value = share == bar->shares.end() ? 0 : share->second;
        if (value < half)
            return start;
        start = bar->start;
    }
    return std::nullopt; // the climb began before the window
}

// Gives the start of the unbroken run of minutes below 25 that ends at the newest one, or none
// when the newest is not below it. Unlike in climbStart(), a run that reaches the oldest bar still
// counts.
std::optional<double> Timeline::quietSince() const
{
    std::vector<Minute> bars = this->bars();
    std::optional<double> since;
    for (auto bar = bars.rbegin(); bar != bars.rend() && bar->total < 25; ++bar)
        since = bar->start;
    return since;
}

std::optional<double> Timeline::localMinuteStart(double unixSeconds)
{
    // Converting an infinite or NaN double to time_t is undefined, so such input is turned away
    // first.
    if (!std::isfinite(unixSeconds))
        return std::nullopt;
    double whole = std::floor(unixSeconds);
    std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return std::nullopt;
    return whole - local.tm_sec;
}

} // namespace quorvel
