#include "QuorvelCore/Model/SafeVerdict.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

json::Value SafeVerdict::toJson() const
{
    json::Value object = json::Value::object();
    putOptional(object, "kind", kind);
    object["label"] = label;
    return object;
}

std::optional<SafeVerdict> SafeVerdict::fromJson(const json::Value& value)
{
    JsonFields fields(value);
    SafeVerdict verdict{fields.optional<SafeToQuit>("kind"), fields.required<std::string>("label")};
    if (!fields.ok())
        return std::nullopt;
    return verdict;
}

} // namespace quorvel
