#include "QuorvelShared/VisibleText.hpp"

#include "QuorvelShared/Utf8.hpp"

#include <cstdio>

namespace quorvel::VisibleText {

namespace {

bool acts(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || // C0, DEL, C1
           c == 0x2028 || c == 0x2029 ||                      // line and paragraph separators
           (c >= 0x202A && c <= 0x202E) ||                    // embeddings and overrides
           (c >= 0x2066 && c <= 0x2069);                      // isolates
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
    } else {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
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
