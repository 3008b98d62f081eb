/*
 * Converts the averages around a fix to JSON and back. The two CPU values are required and the
 * other four readings may be absent, so a machine without a fan or battery still gives a readable
 * object. The key names in the two methods must stay the same, or stored metrics lose values or
 * fail to load.
 */
#include "QuorvelCore/Fixes/FixMetrics.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

json::Value FixMetrics::toJson() const
{
    json::Value object{{"macCPU", macCPU}, {"subjectCPU", subjectCPU}};
    putOptional(object, "temperature", temperature);
    putOptional(object, "fanRPM", fanRPM);
    putOptional(object, "watts", watts);
    putOptional(object, "batteryMinutes", batteryMinutes);
    return object;
}

std::optional<FixMetrics> FixMetrics::fromJson(const json::Value& value)
{
    JsonFields fields(value);
    FixMetrics metrics;
    metrics.macCPU = fields.required<double>("macCPU");
    metrics.subjectCPU = fields.required<double>("subjectCPU");
    metrics.temperature = fields.optional<double>("temperature");
    metrics.fanRPM = fields.optional<double>("fanRPM");
    metrics.watts = fields.optional<double>("watts");
    metrics.batteryMinutes = fields.optional<double>("batteryMinutes");
    // Asked once after the last read, so a single failed field rejects the whole object and no
    // half-filled metrics get out.
    if (!fields.ok())
        return std::nullopt;
    return metrics;
}

} // namespace quorvel
