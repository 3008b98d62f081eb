#pragma once
// Small text helpers that readers and parsers of every layer share.

#include <string>
#include <string_view>

namespace quorvel::TextParsing {

// The value of one hexadecimal digit (either case); -1 for any other character.
int hexDigit(char c);

// Takes the first line off `rest` and returns it without its newline; after the last line `rest` is empty.
std::string_view takeLine(std::string_view& rest);

// The text without the given characters at either end.
std::string_view trimmed(std::string_view text, std::string_view characters = " \t\r\n");

// The part of a path after its last slash; the whole path when it has none.
std::string_view lastComponent(std::string_view path);

// A file name without its extension (the last dot and what follows); a name with no dot, or whose only dot
// leads it (".hidden"), stays whole.
std::string_view withoutExtension(std::string_view name);

// The text with each byte lower-cased by std::tolower (ASCII letters in the C and UTF-8 locales).
std::string lowercased(std::string_view text);

} // namespace quorvel::TextParsing
