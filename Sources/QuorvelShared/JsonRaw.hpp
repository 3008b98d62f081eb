#pragma once
// Strict JSON beyond json::parse's typed reads: raw values and members kept as their exact text.
//
// json::parse reads RFC 8259 exactly (JsonReader): a byte-order mark, a NUL byte or anything else outside the
// grammar, a key twice in one object and a key that is not valid UTF-8 (as bytes or as a lone surrogate
// escape) make a text not JSON; in string values, invalid UTF-8 and lone surrogate escapes become U+FFFD. A
// number beyond the range of a double ("1e999") is not a failure of the whole document but a raw value.

#include "QuorvelShared/Json.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::json {

// As parse(), keeping the exact text of the top-level members named in `keepText` as raw values when they
// are strings or numbers: an id that must go back exactly as it came ("18446744073709551616", "\ud800").
std::optional<Value> parse(std::string_view text, Kind topLevel, std::initializer_list<std::string_view> keepText);

// A raw value: JSON text held as it was written (a number beyond the range of a double, or a kept member).
// It is a kind of its own: no typed read of Json.hpp takes it (a setting falls back as for any wrong type),
// and dump() writes its text back unchanged.
Value raw(std::string text);
bool isRaw(const Value& value);
// The text of a raw value; absent for any other value.
std::optional<std::string_view> rawText(const Value& value);

} // namespace quorvel::json
