#pragma once
// The one hysteresis tracker: a condition counts once readings have stayed high long enough (with a high
// enough mean), and stops counting once they have stayed low long enough. Times are uptime-clock seconds
// supplied by the caller; the tracker never reads a clock.

#include <optional>

namespace quorvel {

struct Sustained {
    // Start of the current qualifying run.
    std::optional<double> pendingSince;
    double pendingSum = 0;
    int pendingCount = 0;
    // Present while established: the start of the run that established it.
    std::optional<double> activeSince;
    // While active, the start of the current stretch below the exit level.
    std::optional<double> belowSince;
    double lastSeen = 0;
    // Exponential average of the readings.
    double smoothed = 0;

    bool isActive() const { return activeSince.has_value(); }
    bool isPending() const { return pendingSince.has_value(); }

    // Advances the tracker by one reading; returns whether the condition is established afterwards.
    bool update(double value, double now, double enter, double enterFor, double exit, double exitFor);

    friend bool operator==(const Sustained&, const Sustained&) = default;
};

} // namespace quorvel
