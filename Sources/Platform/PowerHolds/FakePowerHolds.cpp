/*
 * Reads inhibitors from a JSON file in place of a live service: list loads the text afresh on each
 * call and parse turns it into records.
 */
#include "Platform/PowerHolds/PowerHolds.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/Json.hpp"

namespace quorvel {

std::optional<std::vector<Inhibitor>> FakePowerHolds::parse(std::string_view text)
{
    // The top level must be an array; an empty one gives an empty list, not an absent one.
    std::optional<json::Value> document = json::parse(text, json::Kind::array);
    if (!document)
        return std::nullopt;
    std::vector<Inhibitor> holds;
    for (const json::Value& entry : *document) {
        auto what = json::string(entry, "what");
        auto who = json::string(entry, "who");
        auto why = json::string(entry, "why");
        auto mode = json::string(entry, "mode");
        auto uid = json::integer<std::uint32_t>(entry, "uid");
        auto pid = json::integer<std::uint32_t>(entry, "pid");
        // One entry with a missing field rejects the whole document, so a partial list is never
        // returned.
        if (!what || !who || !why || !mode || !uid || !pid)
            return std::nullopt;
        holds.push_back({*what, *who, *why, *mode, *uid, *pid});
    }
    return holds;
}

std::optional<std::vector<Inhibitor>> FakePowerHolds::list()
{
    std::optional<std::string> text = sysfile::read(file_);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

} // namespace quorvel
