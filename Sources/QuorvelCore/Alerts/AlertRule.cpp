/*
 * Supplies the built-in alert rules and converts rules to and from JSON. Level and duration are
 * optional throughout: they are left out when written and may be missing when read, and the code
 * using a rule decides what absence means. Parsing is strict, so a malformed rule yields nothing
 * instead of a partly filled one.
 */
#include "QuorvelCore/Alerts/AlertRule.hpp"

namespace quorvel {

namespace {

// A level that may be missing or null (absent) but, when given, must be a finite number.
bool readLevel(const json::Value& object, std::string_view key, std::optional<double>& level)
{
    if (!json::has(object, key) || json::isNull(object, key)) {
        level.reset();
        return true;
    }
    level = json::number(object, key);
    // False means a value was given but is not a usable number, which rejects the whole rule.
    return level.has_value();
}

} // namespace

const std::vector<AlertRule>& AlertRule::defaults()
{
    // Built once on first use and shared by reference, so callers that adjust rules work on a
    // copy. The values in each row are kind, enabled, level and duration: CPU alerts start at 80
    // held for 120 seconds, and the disk rule is off until enabled.
    static const std::vector<AlertRule> rules{
        {ID::cpuApp, true, 80.0, 120.0},
        {ID::memoryRed, true, std::nullopt, std::nullopt},
        {ID::heat, true, 95.0, std::nullopt},
        {ID::batteryDrain, true, 15.0, std::nullopt},
        {ID::hung, true, std::nullopt, std::nullopt},
        {ID::startupNew, true, std::nullopt, std::nullopt},
        {ID::unsignedStart, true, std::nullopt, std::nullopt},
        {ID::diskFree, false, 20.0, std::nullopt},
    };
    return rules;
}

json::Value AlertRule::toJson() const
{
    json::Value object = json::Value::object();
    object["id"] = std::string(rawValue(id));
    object["enabled"] = enabled;
    if (threshold)
        object["threshold"] = *threshold;
    if (duration)
        object["duration"] = *duration;
    return object;
}

std::optional<AlertRule> AlertRule::fromJson(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto rawID = json::string(value, "id");
    auto enabled = json::boolean(value, "enabled");
    if (!rawID || !enabled)
        return std::nullopt;
    auto id = fromRaw<ID>(*rawID);
    // loadRules filters out unknown kinds beforehand, so there this does not cost the user the
    // other rules.
    if (!id)
        return std::nullopt;
    AlertRule rule{*id, *enabled, std::nullopt, std::nullopt};
    // An absent duration is valid; checkCPU then uses its default hold.
    if (!readLevel(value, "threshold", rule.threshold) || !readLevel(value, "duration", rule.duration))
        return std::nullopt;
    return rule;
}

std::optional<std::vector<AlertRule>> AlertRule::listFromJson(const json::Value& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<AlertRule> rules;
    rules.reserve(value.size());
    for (const json::Value& element : value) {
        auto rule = fromJson(element);
        // Unlike loadRules, this makes no exception for unknown kinds: one such rule fails the
        // list.
        if (!rule)
            return std::nullopt;
        rules.push_back(*rule);
    }
    return rules;
}

} // namespace quorvel
