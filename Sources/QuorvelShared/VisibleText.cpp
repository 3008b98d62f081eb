#include "QuorvelShared/VisibleText.hpp"

#include "QuorvelShared/Utf8.hpp"

#include <unicode/uchar.h>

#include <cstdio>

namespace quorvel::VisibleText {

namespace {

bool acts(char32_t c)
{
    if (c < 0x80)
        return c < 0x20 || c == 0x7F;
    // Controls and separators act; format characters (zero-width spaces and joiners, direction marks,
    // embeddings, overrides and isolates, the byte-order mark, invisible operators, the tag characters that
    // can spell words no reader sees) draw nothing; unassigned and private-use code points draw what a font
    // happens to have, if anything.
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

void appendEscape(std::string& out, char32_t c)
{
    char escape[16]; // "\u" and as many hex digits as any char32_t needs
    if (c == '\n')
        out += "\\n";
    else if (c == '\t')
        out += "\\t";
    else if (c == '\r')
        out += "\\r";
    else if (c < 0x80) {
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
        out += escape;
    } else if (c <= 0xFFFF) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        out += escape;
    } else {
        std::snprintf(escape, sizeof escape, "\\U%08x", static_cast<unsigned>(c));
        out += escape;
    }
}

} // namespace

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t length = Utf8::sequenceLength(text, i, &c);
        if (length == 0) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += escape;
            ++i;
            continue;
        }
        if (acts(c))
            appendEscape(out, c);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

bool isPlain(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t length = Utf8::sequenceLength(text, i, &c);
        if (length == 0 || acts(c))
            return false;
        i += length;
    }
    return true;
}

} // namespace quorvel::VisibleText
