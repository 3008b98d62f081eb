/*
 * Sorts alerts into urgent and ordinary ones and holds back ordinary ones that follow an allowed
 * alert too soon.
 */
#include "QuorvelCore/Alerts/BannerPacing.hpp"

namespace quorvel {

bool BannerPacing::isUrgent(const AlertEvent& event)
{
    switch (event.rule) {
    case AlertRule::ID::actNow:
    case AlertRule::ID::memoryRed:
    case AlertRule::ID::heat:
        return true;
    default:
        return event.subject.starts_with("back:");
    }
}

bool BannerPacing::allowsBanner(const AlertEvent& event, double uptime)
{
    // A refused alert leaves lastShown alone, so refusals do not prolong the wait.
    bool allowed = isUrgent(event) || !lastShown || uptime - *lastShown >= gap * timeScale;
    if (allowed)
        lastShown = uptime;
    return allowed;
}

} // namespace quorvel
