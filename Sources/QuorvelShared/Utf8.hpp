#pragma once
// Reading UTF-8 one sequence at a time, for the readers that must tell valid text from invalid bytes.

#include <cstddef>
#include <string_view>

namespace quorvel::Utf8 {

// The length of the valid UTF-8 sequence that starts at byte `at` of `text` (1 to 4), with its code point in
// `codePoint` when given; 0 when the bytes there are not valid UTF-8 (overlong forms and surrogates
// included).
std::size_t sequenceLength(std::string_view text, std::size_t at, char32_t* codePoint = nullptr);

} // namespace quorvel::Utf8
