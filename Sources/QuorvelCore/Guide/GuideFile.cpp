/*
 * Reads and writes the guide as one JSON object. Decoding checks the three top-level values before
 * it touches an entry, then decodes the entries in order and stops at the first bad one. Each
 * failure goes through one helper that stores the reason and gives back an absent file.
 */
#include "QuorvelCore/Guide/GuideFile.hpp"

namespace quorvel {

namespace {

std::optional<GuideFile> failing(std::string* why, std::string reason)
{
    // Callers that do not want a reason pass null.
    if (why)
        *why = std::move(reason);
    return std::nullopt;
}

} // namespace

json::Value GuideFile::toJson() const
{
    json::Value list = json::Value::array();
    for (const auto& entry : entries)
        list.push_back(entry.toJson());
    return {{"version", version}, {"updated", updated}, {"entries", std::move(list)}};
}

std::optional<GuideFile> GuideFile::decode(std::string_view text, std::string* why)
{
    auto root = json::parse(text, json::Kind::object);
    if (!root)
        return failing(why, "not a JSON object");
    auto version = json::integer<int>(*root, "version");
    auto updated = json::string(*root, "updated");
    const json::Value* entries = json::member(*root, "entries");
    // When several values are wrong, the reason names the first in this order: version, updated,
    // entries.
    if (!version)
        return failing(why, "\"version\" must be an integer");
    if (!updated)
        return failing(why, "\"updated\" must be a string");
    if (!entries || !entries->is_array())
        return failing(why, "\"entries\" must be an array");

    GuideFile file{*version, std::move(*updated), {}};
    file.entries.reserve(entries->size());
    for (size_t i = 0; i < entries->size(); ++i) {
        auto entry = GuideEntry::fromJson((*entries)[i]);
        if (!entry) {
            // The entry did not decode, so its id is taken from the raw JSON. Positions count from
            // zero: the third entry is reported as "entry 2", with its id in brackets if it has
            // one.
            auto id = json::string((*entries)[i], "id");
            return failing(why, "entry " + std::to_string(i) + (id ? " (" + *id + ")" : std::string()) +
                                    " is missing a key or has a wrong value");
        }
        file.entries.push_back(std::move(*entry));
    }
    return file;
}

} // namespace quorvel
