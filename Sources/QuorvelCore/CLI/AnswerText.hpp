#pragma once
// The small text rules the answers share: fixed-width table cells counted in user-perceived characters,
// rounding for text and for JSON, names compared without regard to case, and lines joined for a terminal.

#include "QuorvelShared/Json.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::AnswerText {

// `text` padded with spaces to `width` characters, or cut to its first `width` characters.
std::string cell(std::string_view text, int width);

// Rounded half away from zero to a whole number, as digits; "–" for a reading that is not finite.
std::string whole(double value);

// The value to one decimal (halves away from zero) as a JSON number; null when it is not finite.
json::Value oneDecimal(double value);

// Whether the two texts are equal when case is folded.
bool sameIgnoringCase(std::string_view left, std::string_view right);

// `text` without spaces and tabs at either end.
std::string_view trimmedName(std::string_view text);

std::string joined(const std::vector<std::string>& parts, std::string_view separator);

} // namespace quorvel::AnswerText
