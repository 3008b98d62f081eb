/*
 * Decodes the UTF-8 sequence at a given byte: the lead byte sets the length, the first payload
 * bits and the range allowed for the second byte, and each later byte adds six bits.
 */
#include "QuorvelShared/Utf8.hpp"

namespace quorvel::Utf8 {

// `at` must lie inside `text`, because the lead byte is read before any bounds check. When the
// result is 0, `codePoint` is left untouched.
std::size_t sequenceLength(std::string_view text, std::size_t at, char32_t* codePoint)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char first = byte(at);
    if (first < 0x80) {
        if (codePoint)
            *codePoint = first;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        if (first == 0xE0)
            low = 0xA0; // no overlong forms
        if (first == 0xED)
            high = 0x9F; // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        if (first == 0xF0)
            low = 0x90;
        if (first == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
    for (std::size_t k = 1; k < length; ++k) {
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF)
            return 0;
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    if (codePoint)
        *codePoint = value;
    return length;
}

} // namespace quorvel::Utf8
