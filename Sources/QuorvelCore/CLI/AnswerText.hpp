#pragma once
// The small text rules the answers share: fixed-width table cells counted in user-perceived characters,
// rounding for text and for JSON, names compared without regard to case, and lines joined for a terminal.
// Answer texts hold names of processes and apps, which any program can choose: every line of a text answer
// goes out through lines(), so a name's control or right-to-left override characters show as escapes
// instead of acting on the terminal (the JSON answers keep the names as they are).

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

// Outside text (a name, a path) with the characters that act instead of show written as escapes; see
// VisibleText. A name goes through here before it is padded into a table cell, so the cell keeps its width.
std::string shown(std::string_view text);

// The lines of a text answer, each shown() and joined by line feeds: only these line feeds break lines.
std::string lines(const std::vector<std::string>& lines);

} // namespace quorvel::AnswerText
