#pragma once
// Strict JSON over nlohmann: every reader of outside files and peers goes through here, so that a wrong type,
// a lossy number or a NaN never slips into our records.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvel::json {

using Value = nlohmann::json;

// The kind the top level of a document must have.
enum class Kind { object, array, any };

// Deepest nesting of arrays and objects a parsed document may have; none of our files comes near it.
constexpr int maximumDepth = 256;

// Parses `text`; invalid UTF-8 inside strings is replaced with U+FFFD. Absent when the text is not JSON, is
// nested deeper than maximumDepth, or the top level is not of `topLevel` kind. Never throws.
std::optional<Value> parse(std::string_view text, Kind topLevel = Kind::object);

// Encodes `value`; absent when a NaN or infinity is anywhere inside (nlohmann would write null). Invalid
// UTF-8 in strings is replaced. Never throws.
std::optional<std::string> dump(const Value& value, int indent = -1);

// True when every number inside is finite.
bool isFinite(const Value& value);

// The member `key` of `object`, or nullptr when `object` is not an object or has no such member.
const Value* member(const Value& object, std::string_view key);

// Whether `object` holds `key` at all (null included), and whether it holds it as null.
bool has(const Value& object, std::string_view key);
bool isNull(const Value& object, std::string_view key);

// Typed reads of one member. Each is absent when the member is missing, null or not exactly of the kind:
// integers must be integers (not 1.5, not "1", not true) that fit `Int`; Booleans must be real Booleans;
// numbers accept integers and finite floats.
std::optional<double> number(const Value& object, std::string_view key);
std::optional<bool> boolean(const Value& object, std::string_view key);
std::optional<std::string> string(const Value& object, std::string_view key);

// The same rules for a value on its own (an array element, say).
std::optional<double> asNumber(const Value& value);
std::optional<bool> asBoolean(const Value& value);
std::optional<std::string> asString(const Value& value);

template <class Int> std::optional<Int> asInteger(const Value& value)
{
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
    if (value.is_number_unsigned()) {
        auto raw = value.get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<Int>(raw);
    }
    if (value.is_number_integer()) {
        auto raw = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<Int>) {
            if (raw < 0 || static_cast<std::uint64_t>(raw) > std::numeric_limits<Int>::max())
                return std::nullopt;
        } else {
            if (raw < std::numeric_limits<Int>::min() || raw > std::numeric_limits<Int>::max())
                return std::nullopt;
        }
        return static_cast<Int>(raw);
    }
    return std::nullopt;
}

template <class Int> std::optional<Int> integer(const Value& object, std::string_view key)
{
    const Value* found = member(object, key);
    if (!found)
        return std::nullopt;
    return asInteger<Int>(*found);
}

// Replaces every invalid UTF-8 sequence in `text` with U+FFFD.
std::string validUtf8(std::string_view text);

} // namespace quorvel::json
