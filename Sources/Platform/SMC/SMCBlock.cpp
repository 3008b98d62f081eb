/*
 * Reads and writes the block's 32-bit fields in host order, and packs four-character codes into
 * integers and back.
 */
#include "Platform/SMC/SMCBlock.hpp"

#include <cstring>

namespace quorvel {

std::uint32_t SMCBlock::get32(std::size_t offset) const
{
    std::uint32_t value;
    // memcpy, since the byte array promises no 32-bit alignment.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void SMCBlock::set32(std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::optional<std::uint32_t> smcCode(std::string_view fourCharacters)
{
    if (fourCharacters.size() != 4)
        return std::nullopt;
    std::uint32_t code = 0;
    // Without the cast a negative char would sign-extend over the characters already shifted in.
    for (char c : fourCharacters)
        code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

std::string smcText(std::uint32_t code)
{
    std::string text(4, ' ');
    // Highest byte first: 0x464E756D gives "FNum".
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (8 * (3 - i))) & 0xFF);
    return text;
}

} // namespace quorvel
