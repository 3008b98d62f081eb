/*
 * Turns process counters into JSON and back, one record or a whole batch at a time. Decoding goes
 * through the typed reads of Json.hpp and is all or nothing, while encodeBatch() writes its text
 * by hand. The key names are therefore spelled out in toJson(), fromJson() and encodeBatch(), and
 * a change to one must be made in all three.
 */
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <charconv>

namespace quorvel {

json::Value ProcessStatsWire::toJson() const
{
    // nlohmann makes an object of a list whose items are all pairs starting with a string; one
    // item of another shape would turn the whole into an array.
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
    // Tests whether each value was read, not whether it is nonzero: a counter of 0 passes, while
    // -1 for an unsigned field or 1.5 for any field is absent.
    if (!pid || !startUsec || !cpuTicks || !footprint || !energyNJ || !diskRead || !diskWrite || !threads)
        return std::nullopt;
    // The values are matched to the fields by position, so this order must follow the declaration;
    // two swapped counters of the same type would still compile.
    return ProcessStatsWire{*pid,      *startUsec, *cpuTicks,  *footprint,
                            *energyNJ, *diskRead,  *diskWrite, *threads};
}

std::optional<std::string> ProcessStatsWire::encodeBatch(const std::vector<ProcessStatsWire>& batch)
{
    // Written directly rather than through a JSON tree: the helper sends thousands of records every five
    // seconds, and this keeps a batch to one growing string. The output is the same compact JSON.
    std::string text;
    // An estimate to spare reallocations, not a limit; longer records just make the string grow.
    text.reserve(2 + batch.size() * 160);
    text.push_back('[');
    // Room for the longest value, the 20 digits of a 64-bit unsigned integer. to_chars writes no
    // terminating zero, hence the end pointer.
    char number[24];
    auto field = [&](const char* key, auto value) {
        text.append(key);
        auto end = std::to_chars(number, number + sizeof number, value).ptr;
        text.append(number, end);
    };
    for (const ProcessStatsWire& record : batch) {
        // More than the opening bracket means a record is already there.
        if (text.size() > 1)
            text.push_back(',');
        field("{\"pid\":", record.pid);
        field(",\"startUsec\":", record.startUsec);
        field(",\"cpuTicks\":", record.cpuTicks);
        field(",\"footprint\":", record.footprint);
        field(",\"energyNJ\":", record.energyNJ);
        field(",\"diskRead\":", record.diskRead);
        field(",\"diskWrite\":", record.diskWrite);
        field(",\"threads\":", record.threads);
        text.push_back('}');
    }
    text.push_back(']');
    return text;
}

std::optional<std::vector<ProcessStatsWire>> ProcessStatsWire::decodeBatch(std::string_view text)
{
    std::optional<json::Value> array = json::parse(text, json::Kind::array);
    if (!array)
        return std::nullopt;
    std::vector<ProcessStatsWire> batch;
    // An empty array gives an empty batch, which is distinct from the absent result of a refused
    // one.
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
