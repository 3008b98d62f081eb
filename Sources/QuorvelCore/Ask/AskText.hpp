#pragma once
// The few Unicode rules the Ask engine and the answer validator count and compare by: user-perceived
// characters (grapheme clusters), letter, number and upper-case classes, lower-casing without a locale and
// regular-expression search. Built on ICU, so CJK questions and combined characters count as people see them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::AskText {

// The text lower-cased by Unicode's default rules (no language-specific ones).
std::string lowered(std::string_view text);
std::string uppercased(std::string_view text);

// The user-perceived characters of a text, in order, each as its own UTF-8 text.
std::vector<std::string> characters(std::string_view text);
size_t characterCount(std::string_view text);

// Classes of a character, judged by its first code point as a person would see it: a letter is any
// alphabetic character, a number any character with a numeric value (digits, "½", "三").
bool isLetter(std::string_view character);
bool isNumber(std::string_view character);
bool isLetterOrNumber(std::string_view character);
bool isUppercase(std::string_view character);
// Spaces, tabs and line breaks of every kind.
bool isWhiteSpace(std::string_view character);
// The text without white space and line breaks of any kind at either end; walks only the ends, so a long
// text costs no more than its blanks.
std::string trimmed(std::string_view text);

// Sentences joined with one blank; empty ones are left out, so a missing part leaves no double blank.
std::string sentences(const std::vector<std::string>& parts);

// A match of a regular expression: where it starts and ends in the searched text (byte offsets) and the
// matched text.
struct Match {
    size_t start = 0;
    size_t end = 0;
    std::string text;
};

// The first match of `pattern` in `text`, case-sensitive; absent when there is none or the pattern does not
// compile.
std::optional<Match> firstMatch(const std::string& pattern, std::string_view text);

// `text` with its first match of `pattern` replaced by `replacement` (taken literally).
std::string replacingFirst(const std::string& pattern, std::string_view text, std::string_view replacement);

// `word` escaped so that a regular expression reads it literally.
std::string escapedPattern(std::string_view word);

// Whether the text before `start` and after `end` (byte offsets of a found piece) leave it standing as a
// word: the character before and the character after are each neither a letter nor a number (the start and
// the end of the text count as blanks).
bool standsAlone(std::string_view text, size_t start, size_t end);

} // namespace quorvel::AskText
