#pragma once
// Field-by-field decoding of a record's JSON object: required fields must be present with the right type,
// optional ones may be missing or null, and any wrong type fails the whole record.

#include "QuorvelCore/Model/CompactOptional.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvel {

class JsonFields {
public:
    explicit JsonFields(const json::Value& object) : object_(object), ok_(object.is_object()) {}

    // False as soon as any read failed; the decoded record must then be dropped.
    bool ok() const { return ok_; }

    template <class T> T required(std::string_view key)
    {
        const json::Value* found = json::member(object_, key);
        if (!found || found->is_null()) {
            ok_ = false;
            return T{};
        }
        return convert<T>(*found);
    }

    template <class T> std::optional<T> optional(std::string_view key)
    {
        const json::Value* found = json::member(object_, key);
        if (!found || found->is_null())
            return std::nullopt;
        return convert<T>(*found);
    }

private:
    template <class T> T convert(const json::Value& value)
    {
        std::optional<T> result;
        if constexpr (std::is_same_v<T, bool>)
            result = json::asBoolean(value);
        else if constexpr (std::is_integral_v<T>)
            result = json::asInteger<T>(value);
        else if constexpr (std::is_floating_point_v<T>)
            result = json::asNumber(value);
        else if constexpr (std::is_same_v<T, std::string>)
            result = json::asString(value);
        else if constexpr (HasRawValues<T>) {
            if (auto text = json::asString(value))
                result = fromRaw<T>(*text);
        } else
            static_assert(sizeof(T) == 0, "no JSON reading for this type");
        if (!result) {
            ok_ = false;
            return T{};
        }
        return *result;
    }

    const json::Value& object_;
    bool ok_;
};

// Writes `value` under `key` unless it is none.
template <class T> void putOptional(json::Value& object, std::string_view key, const std::optional<T>& value)
{
    if (!value)
        return;
    if constexpr (HasRawValues<T>)
        object[std::string(key)] = std::string(rawValue(*value));
    else
        object[std::string(key)] = *value;
}

template <class T>
void putOptional(json::Value& object, std::string_view key, const CompactOptional<T>& value)
{
    if (value)
        object[std::string(key)] = *value;
}

} // namespace quorvel
