#pragma once
// One of the user's alert rules: which kind of alert, whether it is on, and its level and hold time. The
// rules live in the settings as a JSON list of these objects.

#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

struct AlertRule {
    // The kind of a rule; a rule is identified by its kind.
    enum class ID {
        cpuApp,        // summed CPU of one app, percent of one core; `duration` is its hold time
        memoryRed,     // critical memory pressure; no level
        heat,          // CPU temperature, degrees Celsius
        batteryDrain,  // battery drain, percent of charge per hour
        hung,          // stored and shown; nothing raises it
        startupNew,    // a startup item was added
        unsignedStart, // an unsigned program started from an odd place
        diskFree,      // free disk space, GB of 1,000,000,000 bytes
        actNow,        // the verdict turned "Act now"; never stored, cannot be switched off
    };

    ID id = ID::cpuApp;
    bool enabled = true;
    // The level in the unit of the kind; absent when the kind has none.
    std::optional<double> threshold;
    // Hold time in seconds; only the CPU rule uses it.
    std::optional<double> duration;

    friend bool operator==(const AlertRule&, const AlertRule&) = default;

    // The eight rules a new user starts with, in the order every rule list keeps.
    static const std::vector<AlertRule>& defaults();

    json::Value toJson() const;
    // Absent when "id" or "enabled" is missing or of the wrong type, the id is unknown, or a level is present
    // but not a number. Missing or null levels decode as absent; other keys are ignored.
    static std::optional<AlertRule> fromJson(const json::Value& value);
    // A JSON array of rules; absent when it is not an array or any element does not decode.
    static std::optional<std::vector<AlertRule>> listFromJson(const json::Value& value);
};

template <> struct RawValues<AlertRule::ID> {
    static constexpr std::array<std::pair<AlertRule::ID, std::string_view>, 9> table{{
        {AlertRule::ID::cpuApp, "cpu.app"},
        {AlertRule::ID::memoryRed, "memory.red"},
        {AlertRule::ID::heat, "heat"},
        {AlertRule::ID::batteryDrain, "battery.drain"},
        {AlertRule::ID::hung, "hung"},
        {AlertRule::ID::startupNew, "startup.new"},
        {AlertRule::ID::unsignedStart, "unsigned.start"},
        {AlertRule::ID::diskFree, "disk.free"},
        {AlertRule::ID::actNow, "act.now"},
    }};
};

namespace AlertHashing {
// Mixes one more hash into a running seed.
inline void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}
} // namespace AlertHashing

} // namespace quorvel

template <> struct std::hash<quorvel::AlertRule> {
    std::size_t operator()(const quorvel::AlertRule& rule) const noexcept
    {
        std::size_t seed = std::hash<int>{}(static_cast<int>(rule.id));
        quorvel::AlertHashing::combine(seed, std::hash<bool>{}(rule.enabled));
        quorvel::AlertHashing::combine(seed, std::hash<std::optional<double>>{}(rule.threshold));
        quorvel::AlertHashing::combine(seed, std::hash<std::optional<double>>{}(rule.duration));
        return seed;
    }
};
