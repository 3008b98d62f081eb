#pragma once
// The CPU history of this run, minute by minute: the machine's mean CPU and the mean share of every app
// group that used a noticeable share, for the last 30 minutes, plus the machine's CPU of the last 120 passes.
// Kept in memory and copied into every sampler update; at start it takes the minutes history recorded just
// before, so a restart does not empty the chart.

#include "QuorvelCore/Model/Snapshot.hpp"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

class Timeline {
public:
    struct Minute {
        // Wall-clock seconds since 1970 at which the minute starts.
        double start = 0;
        // Mean CPU of the machine over the minute's passes, percent.
        double total = 0;
        // Mean share of the machine per group id; a pass below the noticeable level counts as 0.
        std::unordered_map<std::string, double> shares;
        // False for the minute still being collected.
        bool isComplete = false;

        friend bool operator==(const Minute&, const Minute&) = default;
    };
    struct Recent {
        double uptime = 0;
        double cpu = 0;
        friend bool operator==(const Recent&, const Recent&) = default;
    };
    // The local minute that holds a wall-clock time; absent when it cannot be placed.
    using MinuteStart = std::function<std::optional<double>(double unixSeconds)>;

    static constexpr size_t capacity = 30;
    static constexpr size_t recentCapacity = 120;
    static constexpr size_t sharesPerMinute = 12;
    static constexpr double noticeableShare = 0.5;

    // Adds one pass. A pass in another minute than the open one closes the open minute first.
    void record(const Snapshot& snapshot, const MinuteStart& minuteStart = localMinuteStart);
    // Closes the minute being collected, keeping its 12 largest shares.
    void close();
    // Puts recorded minutes (from history, oldest first) before the minutes of this run. Only the unbroken
    // run of whole minutes that ends just before this run's first minute (`currentMinute` while this run has
    // none) is taken: the chart places bars side by side, so a bar after a gap would stand at the wrong time.
    // Each keeps its 12 largest noticeable shares; at most 30 minutes are kept in all.
    void restore(std::vector<Minute> recorded, double currentMinute);

    // Closed minutes and the minute being collected (with all its shares), at most 30, oldest first.
    std::vector<Minute> bars() const;
    // When the group's present climb began: the start of the earliest bar of the unbroken run of bars at
    // least half the last bar's share. None with fewer than 3 bars, a last share under 10, or a run that
    // reaches back past the window.
    std::optional<double> climbStart(const std::string& groupID) const;
    // Start of the current stretch of bars under 25 % CPU; none when the last bar is at 25 or more.
    std::optional<double> quietSince() const;

    const std::vector<Minute>& minutes() const { return minutes_; }
    const std::vector<Recent>& recent() const { return recent_; }
    std::optional<double> currentStart() const { return currentStart_; }

    // The start of the local minute through localtime_r (right also in zones with a seconds offset).
    static std::optional<double> localMinuteStart(double unixSeconds);

private:
    std::vector<Minute> minutes_;
    std::optional<double> currentStart_;
    double sumTotal_ = 0;
    std::unordered_map<std::string, double> sumShares_;
    int samples_ = 0;
    std::vector<Recent> recent_;
};

} // namespace quorvel
