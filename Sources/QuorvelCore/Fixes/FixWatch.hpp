#pragma once
// Measures whether a fix helped: compares the minute before the fix with the readings that follow a short
// settling time. A plain value with no clock of its own; its owner feeds it one point per update.

#include "QuorvelCore/Fixes/FixMetrics.hpp"
#include "QuorvelCore/Fixes/FixPoint.hpp"
#include "QuorvelCore/Fixes/FixResult.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class FixWatch {
public:
    // `history` holds the points of the updates before the fix, oldest first; `actedAt` is the uptime of the
    // fix.
    FixWatch(std::string subjectID, const std::vector<FixPoint>& history, double actedAt,
             double timeScale = 1.0);

    // Takes the next point; may finish the watch. Ignored once finished or while settling.
    void add(const FixPoint& point);

    bool isDone() const { return result_.has_value(); }
    // How far the watch has come at uptime `t`, 0 to 1.
    double progress(double t) const;
    // Averages of the newest five points; none before the first accepted point.
    std::optional<FixMetrics> current() const;
    const std::optional<FixResult>& result() const { return result_; }

    const std::string& subjectID() const { return subjectID_; }
    const FixMetrics& before() const { return before_; }
    double actedAt() const { return actedAt_; }
    double settle() const { return settle_; }
    double observe() const { return observe_; }
    double maxObserve() const { return maxObserve_; }
    const std::vector<FixPoint>& points() const { return points_; }
    bool extended() const { return extended_; }

    // The averages of `points` for the group `subjectID`.
    static FixMetrics average(const std::vector<FixPoint>& points, const std::string& subjectID);

private:
    bool fansStillFalling() const;
    void finish(const FixPoint& last, double watched);

    std::string subjectID_;
    FixMetrics before_;
    double actedAt_;
    double settle_;
    double observe_;
    double maxObserve_;
    std::vector<FixPoint> points_;
    bool extended_ = false;
    std::optional<FixResult> result_;
};

} // namespace quorvel
