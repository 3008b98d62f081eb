/*
 * Converts one process's sample to a JSON object and back. Both directions spell the same keys by
 * hand, so a field renamed or added in one must change in the other. A reading that was not
 * measured has no key in the object and comes back absent, which keeps it distinct from a measured
 * 0.
 */
#include "QuorvelCore/Model/ProcessSample.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

json::Value ProcessSample::toJson() const
{
    json::Value object{{"pid", pid}, {"ppid", ppid}, {"uid", uid}, {"startTime", startTime}, {"name", name}};
    putOptional(object, "path", path);
    putOptional(object, "cpuOfOneCore", cpuOfOneCore);
    putOptional(object, "cpuShare", cpuShare);
    putOptional(object, "footprint", footprint);
    putOptional(object, "peakFootprint", peakFootprint);
    putOptional(object, "rssApprox", rssApprox);
    putOptional(object, "watts", watts);
    putOptional(object, "gpuPercent", gpuPercent);
    putOptional(object, "diskReadBps", diskReadBps);
    putOptional(object, "diskWriteBps", diskWriteBps);
    putOptional(object, "netInBps", netInBps);
    putOptional(object, "netOutBps", netOutBps);
    putOptional(object, "threads", threads);
    putOptional(object, "cpuSeconds", cpuSeconds);
    // Written as its raw text, so reordering the enumerators does not change what stored samples
    // mean.
    object["source"] = std::string(rawValue(source));
    return object;
}

std::optional<ProcessSample> ProcessSample::fromJson(const json::Value& value)
{
    JsonFields fields(value);
    ProcessSample sample;
    // A failed read returns a default value and marks `fields` as failed, so reading goes on and
    // one check at the end covers them all.
    sample.pid = fields.required<std::int32_t>("pid");
    sample.ppid = fields.required<std::int32_t>("ppid");
    sample.uid = fields.required<std::uint32_t>("uid");
    sample.startTime = fields.required<std::uint64_t>("startTime");
    sample.name = fields.required<std::string>("name");
    sample.path = fields.optional<std::string>("path");
    sample.cpuOfOneCore = fields.optional<double>("cpuOfOneCore");
    sample.cpuShare = fields.optional<double>("cpuShare");
    sample.footprint = fields.optional<std::uint64_t>("footprint");
    sample.peakFootprint = fields.optional<std::uint64_t>("peakFootprint");
    sample.rssApprox = fields.optional<std::uint64_t>("rssApprox");
    sample.watts = fields.optional<double>("watts");
    sample.gpuPercent = fields.optional<double>("gpuPercent");
    sample.diskReadBps = fields.optional<double>("diskReadBps");
    sample.diskWriteBps = fields.optional<double>("diskWriteBps");
    sample.netInBps = fields.optional<double>("netInBps");
    sample.netOutBps = fields.optional<double>("netOutBps");
    sample.threads = fields.optional<int>("threads");
    sample.cpuSeconds = fields.optional<double>("cpuSeconds");
    sample.source = fields.required<Source>("source");
    // An optional field fails the record too when present with the wrong type: a missing "watts"
    // is accepted, a "watts" holding text is not.
    if (!fields.ok())
        return std::nullopt;
    return sample;
}

} // namespace quorvel
