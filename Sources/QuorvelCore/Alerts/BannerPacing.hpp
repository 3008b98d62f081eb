#pragma once
// Keeps presented alerts (banners and notifications) from coming too often: urgent alerts always, others at
// most once per gap. Every alert is logged either way; this only decides which are presented.

#include "QuorvelCore/Alerts/AlertEvent.hpp"

#include <optional>

namespace quorvel {

struct BannerPacing {
    // Seconds between two non-urgent presented alerts, times the time scale.
    static constexpr double gap = 900;

    // Uptime at which an alert was last allowed.
    std::optional<double> lastShown;
    double timeScale = 1;

    explicit BannerPacing(double timeScale) : timeScale(timeScale) {}

    // Act now, memory, heat and "busy again" alerts are urgent.
    static bool isUrgent(const AlertEvent& event);
    // Whether `event` may be presented now; an allowed alert, urgent or not, starts a new gap.
    bool allowsBanner(const AlertEvent& event, double uptime);
};

} // namespace quorvel
