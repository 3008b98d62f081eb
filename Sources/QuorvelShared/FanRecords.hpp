#pragma once
// Fan state as the privileged helper reports it to the app, and the safety rules both sides apply to every
// hold: how long a lease lasts, which speed a share stands for, and which target a fan is finally given.

#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One fan as read from the SMC.
struct FanReading {
    // Zero-based fan number; its SMC keys are "F<index>Ac" and so on.
    std::int64_t index = 0;
    double rpm = 0;
    double min = 0;
    double max = 0;
    // 0 automatic (the system drives the fan), 1 manual (the fan follows its target); absent when unreadable.
    std::optional<std::int64_t> mode;
    // Target speed in rpm; absent when unreadable.
    std::optional<double> target;

    friend bool operator==(const FanReading&, const FanReading&) = default;

    // Absent keys are left out. The caller checks finiteness when encoding (see FanStatusWire::encode).
    json::Value toJson() const;
    // "index", "rpm", "min" and "max" are required; "mode" and "target" may be missing or null.
    static std::optional<FanReading> fromJson(const json::Value& value);
};

// The answer to one fan-status request.
struct FanStatusWire {
    // The fans that could be read, in fan-number order; at most four.
    std::vector<FanReading> fans;
    bool hasUnlockKey = false;
    std::optional<std::int64_t> unlockValue;
    // The helper holds the fans under a lease right now.
    bool leaseActive = false;
    // Why the fans cannot be controlled; absent when nothing stands in the way.
    std::optional<std::string> problem;

    friend bool operator==(const FanStatusWire&, const FanStatusWire&) = default;

    // No problem, and at least one fan with a readable mode and 0 < min < max.
    bool canControl() const;

    json::Value toJson() const;
    static std::optional<FanStatusWire> fromJson(const json::Value& value);
    // Compact JSON; absent when a number is not finite (JSON has no NaN, and writing null would turn a bad
    // reading into an absent one).
    std::optional<std::string> encode() const;
    static std::optional<FanStatusWire> decode(std::string_view text);
};

namespace FanRules {

// Longest lease a hold gets, and the lease of a request that is not a finite number, in seconds.
inline constexpr double maxLease = 30;
inline constexpr double defaultLease = 10;
// From this hottest temperature on, every controlled fan runs at its maximum.
inline constexpr double hotCelsius = 95;

// The lease a hold really gets: 10 for a non-finite request, else the request clamped into 1…30.
double lease(double seconds);
// The speed that `share` (clamped into 0…1) of the fan's range stands for.
double rpm(double share, double min, double max);
// The target to write: absent for a fan whose limits are not sane or a request that is not finite; the
// maximum when it is hot; else the request clamped into min…max.
std::optional<double> target(double requested, double min, double max, std::optional<double> hottestCelsius);

} // namespace FanRules

} // namespace quorvel
