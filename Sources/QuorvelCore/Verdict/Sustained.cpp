/*
 * Moves a tracker from idle through pending to active and back, one reading at a time. Readings
 * between the two levels keep a pending run going but can't start one, and while active they
 * cancel the countdown to the end.
 */
#include "QuorvelCore/Verdict/Sustained.hpp"

#include <algorithm>

namespace quorvel {

bool Sustained::update(double value, double now, double enter, double enterFor, double exit, double exitFor)
{
    lastSeen = now;
    smoothed = smoothed == 0 ? value : 0.2 * value + 0.8 * smoothed;

    if (activeSince) {
        if (value >= exit) {
            belowSince.reset();
            return true;
        }
        if (!belowSince)
            belowSince = now;
        if (now - *belowSince >= exitFor) {
            pendingSince.reset();
            activeSince.reset();
            belowSince.reset();
            pendingSum = 0;
            pendingCount = 0;
            return false;
        }
        return true;
    }

    if (value >= enter) {
        if (!pendingSince) {
            pendingSince = now;
            pendingSum = 0;
            pendingCount = 0;
        }
    } else if (value < exit) {
        pendingSince.reset();
        return false;
    } else if (!pendingSince) {
        return false;
    }

    pendingSum += value;
    pendingCount += 1;
    if (now - *pendingSince < enterFor)
        return false;

    double mean = pendingSum / std::max(pendingCount, 1);
    // Short dips are tolerated: with an enter level of 25, a run averaging 22.5 qualifies. A run
    // that misses the mean starts over from this reading if it is high, and is dropped otherwise.
    if (mean >= 0.9 * enter) {
        activeSince = pendingSince;
        return true;
    }
    if (value >= enter) {
        pendingSince = now;
        pendingSum = value;
        pendingCount = 1;
    } else {
        pendingSince.reset();
        pendingSum = 0;
        pendingCount = 0;
    }
    return false;
}

} // namespace quorvel
