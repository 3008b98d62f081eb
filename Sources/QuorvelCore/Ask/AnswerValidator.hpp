#pragma once
// Decides whether a reworded answer may be shown in place of the engine's own text: it must be of a sensible
// length, use no alarming words, and mention no number and no name that the facts do not contain.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::AnswerValidator {

// Words a rewording may not use on their own, in the order they are tested.
const std::vector<std::string>& banned();

bool accepts(std::string_view text, std::string_view facts);
// The numbers written in a text, in order: runs of number characters with "." and ":" inside them.
std::vector<std::string> numbers(std::string_view text);
// The words of a text, in order: split at spaces and line feeds only, trimmed of punctuation.
std::vector<std::string> words(std::string_view text);

} // namespace quorvel::AnswerValidator
