/*
 * Turns a process's identity into a JSON object and back; a missing, null or wrongly typed field
 * gives no key instead of a partial one.
 */
#include "QuorvelCore/Model/ProcessKey.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

json::Value ProcessKey::toJson() const
{
    return json::Value{{"pid", pid}, {"start", start}};
}

std::optional<ProcessKey> ProcessKey::fromJson(const json::Value& value)
{
    JsonFields fields(value);
    ProcessKey key{fields.required<std::int32_t>("pid"), fields.required<std::uint64_t>("start")};
    if (!fields.ok())
        return std::nullopt;
    return key;
}

} // namespace quorvel
