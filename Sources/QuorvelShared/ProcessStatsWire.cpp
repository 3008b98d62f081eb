#include "QuorvelShared/ProcessStatsWire.hpp"

namespace quorvel {

json::Value ProcessStatsWire::toJson() const
{
    return json::Value{
        {"pid", pid},           {"startUsec", startUsec}, {"cpuTicks", cpuTicks},   {"footprint", footprint},
        {"energyNJ", energyNJ}, {"diskRead", diskRead},   {"diskWrite", diskWrite}, {"threads", threads}};
}

std::optional<ProcessStatsWire> ProcessStatsWire::fromJson(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto pid = json::integer<std::int32_t>(value, "pid");
    auto startUsec = json::integer<std::uint64_t>(value, "startUsec");
    auto cpuTicks = json::integer<std::uint64_t>(value, "cpuTicks");
    auto footprint = json::integer<std::uint64_t>(value, "footprint");
    auto energyNJ = json::integer<std::uint64_t>(value, "energyNJ");
    auto diskRead = json::integer<std::uint64_t>(value, "diskRead");
    auto diskWrite = json::integer<std::uint64_t>(value, "diskWrite");
    auto threads = json::integer<std::int32_t>(value, "threads");
    if (!pid || !startUsec || !cpuTicks || !footprint || !energyNJ || !diskRead || !diskWrite || !threads)
        return std::nullopt;
    return ProcessStatsWire{*pid,      *startUsec, *cpuTicks,  *footprint,
                            *energyNJ, *diskRead,  *diskWrite, *threads};
}

std::optional<std::string> ProcessStatsWire::encodeBatch(const std::vector<ProcessStatsWire>& batch)
{
    json::Value array = json::Value::array();
    for (const ProcessStatsWire& record : batch)
        array.push_back(record.toJson());
    return json::dump(array);
}

std::optional<std::vector<ProcessStatsWire>> ProcessStatsWire::decodeBatch(std::string_view text)
{
    std::optional<json::Value> array = json::parse(text, json::Kind::array);
    if (!array)
        return std::nullopt;
    std::vector<ProcessStatsWire> batch;
    batch.reserve(array->size());
    for (const json::Value& element : *array) {
        std::optional<ProcessStatsWire> record = fromJson(element);
        if (!record)
            return std::nullopt;
        batch.push_back(*record);
    }
    return batch;
}

} // namespace quorvel
