#pragma once
// The curve plus the user's two rules and the fixed heat rules: turns one reading of the machine into a
// decision to hold the fans at a share or give them back to the system, each with its reason.

#include "QuorvelCore/Fans/FanCurve.hpp"

#include <optional>
#include <string_view>

namespace quorvel {

struct FanPolicy {
    enum class Reason { curve, xcodeBuild, onBattery, hot, noTemperature };

    struct Decision {
        enum class Kind { hold, release };
        Kind kind = Kind::release;
        double share = 0; // holds only
        Reason reason = Reason::noTemperature;

        static Decision hold(double share, Reason reason) { return {Kind::hold, share, reason}; }
        static Decision release(Reason reason) { return {Kind::release, 0, reason}; }
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    // From here on the fans go back to the system; after that, control resumes only below resumeCelsius.
    static constexpr double handBackCelsius = 85;
    static constexpr double resumeCelsius = 80;
    // The least share while a build runs.
    static constexpr double buildShare = 0.7;

    FanCurve curve;
    bool quietOnBattery = true;
    bool coolWhileXcodeBuilds = true;

    friend bool operator==(const FanPolicy&, const FanPolicy&) = default;

    Decision decide(std::optional<double> celsius, bool onBattery, bool xcodeBuilding, bool handedBackForHeat) const;

    static std::string_view rawValue(Reason reason);
    static std::optional<Reason> fromRaw(std::string_view raw);
};

} // namespace quorvel
