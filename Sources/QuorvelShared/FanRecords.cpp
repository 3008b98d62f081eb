/*
 * Turns fan readings and whole status reports into JSON and back, and computes the lease, speed
 * and target of a hold. Encoding builds the status from each fan's own object before dumping it as
 * text; decoding runs the same path in reverse and is all or nothing, so one malformed fan
 * discards the whole status. The rule functions keep no state and depend only on their arguments
 * and the constants in the header.
 */
#include "QuorvelShared/FanRecords.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

json::Value FanReading::toJson() const
{
    json::Value value{{"index", index}, {"rpm", rpm}, {"min", min}, {"max", max}};
    if (mode)
        value["mode"] = *mode;
    if (target)
        value["target"] = *target;
    return value;
}

std::optional<FanReading> FanReading::fromJson(const json::Value& value)
{
    auto index = json::integer<std::int64_t>(value, "index");
    auto rpm = json::number(value, "rpm");
    auto min = json::number(value, "min");
    auto max = json::number(value, "max");
    // Tests presence, not value: a stopped fan with rpm 0 is still a valid reading.
    if (!index || !rpm || !min || !max)
        return std::nullopt;
    FanReading reading;
    reading.index = *index;
    reading.rpm = *rpm;
    reading.min = *min;
    reading.max = *max;
    // An optional key may be missing or null; any other wrong type spoils the record.
    if (json::has(value, "mode") && !json::isNull(value, "mode")) {
        reading.mode = json::integer<std::int64_t>(value, "mode");
        if (!reading.mode)
            return std::nullopt;
    }
    if (json::has(value, "target") && !json::isNull(value, "target")) {
        reading.target = json::number(value, "target");
        if (!reading.target)
            return std::nullopt;
    }
    return reading;
}

bool FanStatusWire::canControl() const
{
    if (problem)
        return false;
    // One usable fan is enough, and an empty list gives false. Mode 0 counts, because only its
    // presence matters: mode 0 with limits 1200 and 6000 qualifies, while a minimum of 0 does not.
    return std::any_of(fans.begin(), fans.end(), [](const FanReading& fan) {
        return fan.mode.has_value() && fan.min > 0 && fan.min < fan.max;
    });
}

json::Value FanStatusWire::toJson() const
{
    json::Value list = json::Value::array();
    for (const FanReading& fan : fans)
        list.push_back(fan.toJson());
    json::Value value{{"fans", list}, {"hasUnlockKey", hasUnlockKey}, {"leaseActive", leaseActive}};
    if (unlockValue)
        value["unlockValue"] = *unlockValue;
    if (problem)
        value["problem"] = *problem;
    return value;
}

std::optional<FanStatusWire> FanStatusWire::fromJson(const json::Value& value)
{
    const json::Value* list = json::member(value, "fans");
    auto hasUnlockKey = json::boolean(value, "hasUnlockKey");
    auto leaseActive = json::boolean(value, "leaseActive");
    if (list == nullptr || !list->is_array() || !hasUnlockKey || !leaseActive)
        return std::nullopt;
    FanStatusWire status;
    status.hasUnlockKey = *hasUnlockKey;
    status.leaseActive = *leaseActive;
    for (const json::Value& element : *list) {
        std::optional<FanReading> fan = FanReading::fromJson(element);
        if (!fan)
            return std::nullopt;
        status.fans.push_back(*fan);
    }
    // Missing and null both leave the optional empty; a value of the wrong type rejects the status
    // instead of passing for an absent one.
    if (json::has(value, "unlockValue") && !json::isNull(value, "unlockValue")) {
        status.unlockValue = json::integer<std::int64_t>(value, "unlockValue");
        if (!status.unlockValue)
            return std::nullopt;
    }
    if (json::has(value, "problem") && !json::isNull(value, "problem")) {
        status.problem = json::string(value, "problem");
        if (!status.problem)
            return std::nullopt;
    }
    return status;
}

std::optional<std::string> FanStatusWire::encode() const
{
    return json::dump(toJson());
}

std::optional<FanStatusWire> FanStatusWire::decode(std::string_view text)
{
    std::optional<json::Value> value = json::parse(text, json::Kind::object);
    if (!value)
        return std::nullopt;
    return fromJson(*value);
}

namespace FanRules {

double lease(double seconds)
{
    // Needed before the clamp, which would hand NaN straight back and turn infinity into the
    // longest lease. Finite requests are only bounded: 0 becomes 1 and 45 becomes 30.
    if (!std::isfinite(seconds))
        return defaultLease;
    return std::clamp(seconds, 1.0, maxLease);
}

double rpm(double share, double min, double max)
{
    // A share of 0.25 between 1200 and 6000 gives 1200 + 4800 * 0.25 = 2400. A NaN share fails
    // both comparisons and comes out as NaN, which target() refuses as a request.
    double clamped = share <= 0 ? 0 : (share > 1 ? 1 : share);
    return min + (max - min) * clamped;
}

std::optional<double> target(double requested, double min, double max, std::optional<double> hottestCelsius)
{
    // Written as a negation so that a NaN limit, which fails every comparison, is refused too.
    // Passing it also guarantees min < max, which std::clamp relies on below.
    if (!(min > 0 && min < max && max < 20000) || !std::isfinite(requested))
        return std::nullopt;
    // Comes before the clamp so that heat overrides the request: with limits 1200 and 6000, a
    // request of 800 gives 1200, but at exactly 95 degrees it gives 6000. Without a temperature
    // the request is simply clamped.
    if (hottestCelsius && *hottestCelsius >= hotCelsius)
        return max;
    return std::clamp(requested, min, max);
}

} // namespace FanRules

} // namespace quorvel
