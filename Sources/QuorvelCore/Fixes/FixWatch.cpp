/*
 * Collects readings after a fix and judges them against the average from before it. The
 * constructor fixes the earlier average, then add drops points while things settle, gathers the
 * rest and calls finish once enough time has passed. The wait is extended while the fans are still
 * slowing down. Time comes only from the points' uptimes, so they must arrive in order.
 */
#include "QuorvelCore/Fixes/FixWatch.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The minute before the fix is not scaled: it is what the person saw, whatever the time scale.
constexpr double beforeWindow = 60;

// Averages just the readings that exist: 60, none, 70 gives 65. With no reading at all the result
// is absent, not zero.
struct Mean {
    double sum = 0;
    int count = 0;
    void add(const std::optional<double>& value)
    {
        if (value) {
            sum += *value;
            ++count;
        }
    }
    std::optional<double> value() const { return count ? std::optional<double>(sum / count) : std::nullopt; }
};

long long roundedSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // Clamped before the cast, because converting a double that does not fit into long long is
    // undefined.
    return static_cast<long long>(std::round(std::clamp(seconds, -1e15, 1e15)));
}

} // namespace

// CPU is divided by the number of points, so a point that does not list the subject counts as 0:
// shares of 6, none and 3 average 3. The optional readings are divided by their own counts.
FixMetrics FixWatch::average(const std::vector<FixPoint>& points, const std::string& subjectID)
{
    FixMetrics metrics;
    if (points.empty())
        return metrics;
    double mac = 0, subject = 0;
    Mean temperature, fan, watts, minutes;
    for (const FixPoint& point : points) {
        mac += point.macCPU;
        if (auto share = point.shares.find(subjectID); share != point.shares.end())
            subject += share->second;
        temperature.add(point.temperature);
        fan.add(point.fanRPM);
        watts.add(point.watts);
        minutes.add(point.batteryMinutes);
    }
    double count = static_cast<double>(points.size());
    metrics.macCPU = mac / count;
    metrics.subjectCPU = subject / count;
    metrics.temperature = temperature.value();
    metrics.fanRPM = fan.value();
    metrics.watts = watts.value();
    metrics.batteryMinutes = minutes.value();
    return metrics;
}

FixWatch::FixWatch(std::string subjectID, const std::vector<FixPoint>& history, double actedAt,
                   double timeScale)
    : subjectID_(std::move(subjectID)), actedAt_(actedAt), settle_(5 * timeScale), observe_(60 * timeScale),
      maxObserve_(90 * timeScale)
{
    std::vector<FixPoint> window;
    for (const FixPoint& point : history)
        if (point.uptime <= actedAt && actedAt - point.uptime <= beforeWindow)
            window.push_back(point);
    // With no point in the last minute, the newest older one stands in. With no history the
    // averages stay zero or absent, which leaves nothing to improve on.
    if (window.empty() && !history.empty())
        window.push_back(history.back());
    // Uses the member, since the parameter has already been moved from.
    before_ = average(window, subjectID_);
}

// At time scale 1 and a fix at 100 s, points count from 105, the watch can finish from 165, and
// falling fans can hold it open until 195. The fans are tested again at each point in between, so
// it ends as soon as they level off.
void FixWatch::add(const FixPoint& point)
{
    if (result_ || point.uptime < actedAt_ + settle_)
        return;
    points_.push_back(point);
    double watched = point.uptime - actedAt_ - settle_;
    if (watched < observe_)
        return;
    if (watched < maxObserve_ && fansStillFalling()) {
        extended_ = true;
        return;
    }
    finish(point, watched);
}

bool FixWatch::fansStillFalling() const
{
    if (points_.empty() || !points_.back().fanRPM)
        return false;
    const FixPoint& newest = points_.back();
    // Walks back to the nearest point at least 18 seconds older and takes the change per 10
    // seconds. From 3000 to 2880 rpm in 20 seconds is -60 and counts as falling; a drop to 2910 is
    // -45 and does not.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        double span = newest.uptime - it->uptime;
        if (span < 18)
            continue;
        if (!it->fanRPM)
            return false;
        return (*newest.fanRPM - *it->fanRPM) / span * 10 < -50;
    }
    return false;
}

// Averages only the later half of the observing time, 30 seconds at time scale 1, so early
// readings weigh nothing. The battery estimate is then replaced where power is known: 180 minutes
// at 20 W become 240 at 15 W.
void FixWatch::finish(const FixPoint& last, double watched)
{
    double window = std::max(observe_ * 0.5, 4.0);
    std::vector<FixPoint> recent;
    for (const FixPoint& point : points_)
        if (point.uptime >= last.uptime - window)
            recent.push_back(point);
    FixMetrics after = average(recent.empty() ? points_ : recent, subjectID_);

    // The same charge drained at the new power lasts longer (or shorter) in proportion.
    if (before_.watts && before_.batteryMinutes && after.watts && *after.watts > 0.5)
        after.batteryMinutes = *before_.watts * *before_.batteryMinutes / *after.watts;

    // One of the three tests is enough. The subject needs at least 1 percent beforehand, so
    // halving a tiny load proves nothing. The machine's fall is in percentage points: 40 to 30
    // passes.
    bool subjectHalved = before_.subjectCPU >= 1 && after.subjectCPU <= 0.5 * before_.subjectCPU;
    bool macFell = before_.macCPU - after.macCPU >= 10;
    bool cooler = before_.temperature && after.temperature && *before_.temperature - *after.temperature >= 5;
    FixResult::Outcome outcome =
        subjectHalved || macFell || cooler ? FixResult::Outcome::improved : FixResult::Outcome::unchanged;
    result_ = FixResult{before_, after, outcome, roundedSeconds(watched)};
}

double FixWatch::progress(double t) const
{
    // An extension lengthens the span, so progress steps back when it starts: 65 of 65 seconds
    // becomes 65 of 95, about 0.68.
    double span = settle_ + (extended_ ? maxObserve_ : observe_);
    if (span <= 0)
        return 1;
    return std::clamp((t - actedAt_) / span, 0.0, 1.0);
}

std::optional<FixMetrics> FixWatch::current() const
{
    if (points_.empty())
        return std::nullopt;
    size_t count = std::min<size_t>(5, points_.size());
    std::vector<FixPoint> newest(points_.end() - static_cast<std::ptrdiff_t>(count), points_.end());
    return average(newest, subjectID_);
}

} // namespace quorvel
