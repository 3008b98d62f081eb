/*
 * Decides whether to hold the fans at a share or release them, and converts reasons to and from
 * their text. The checks run from strongest to weakest: unusable temperature, heat, battery, then
 * build and curve. No state is kept between calls, so the caller must remember a release for heat
 * and pass it back as handedBackForHeat.
 */
#include "QuorvelCore/Fans/FanPolicy.hpp"

#include <array>
#include <cmath>

namespace quorvel {
namespace {

// Indexed by the enum's value in both directions, so the order must match Reason.
constexpr std::array<std::string_view, 5> reasonNames = {"curve", "xcodeBuild", "onBattery", "hot",
                                                         "noTemperature"};

} // namespace

FanPolicy::Decision FanPolicy::decide(std::optional<double> celsius, bool onBattery, bool xcodeBuilding,
                                      bool handedBackForHeat) const
{
    if (!celsius || !std::isfinite(*celsius) || *celsius <= 0 || *celsius >= 130)
        return Decision::release(Reason::noTemperature);
    // The two limits stop the fans from flipping back and forth: 82 °C is held on the way up, but
    // released if the fans were already handed back for heat.
    if (*celsius >= handBackCelsius || (handedBackForHeat && *celsius >= resumeCelsius))
        return Decision::release(Reason::hot);
    if (quietOnBattery && onBattery)
        return Decision::release(Reason::onBattery);
    double share = curve.share(*celsius);
    // The build share is a floor. On the standard curve 80 °C gives 0.625 and is raised to 0.7,
    // while 84 °C gives 0.775 and stays with the curve.
    if (coolWhileXcodeBuilds && xcodeBuilding && share < buildShare)
        return Decision::hold(buildShare, Reason::xcodeBuild);
    return Decision::hold(share, Reason::curve);
}

std::string_view FanPolicy::rawValue(Reason reason)
{
    return reasonNames[static_cast<std::size_t>(reason)];
}

std::optional<FanPolicy::Reason> FanPolicy::fromRaw(std::string_view raw)
{
    for (std::size_t i = 0; i < reasonNames.size(); ++i)
        if (reasonNames[i] == raw)
            return static_cast<Reason>(i);
    return std::nullopt;
}

} // namespace quorvel
