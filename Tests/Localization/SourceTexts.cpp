/*
 * Scans C++ source character by character and collects its string literals, noting which ones
 * directly follow the opening parenthesis of tr or trf. Two flags and the last identifier carry
 * the context from token to token; whitespace and comments leave them untouched, so a call or a
 * run of adjacent literals may be spread over lines. Escapes are decoded to UTF-8 on the way. The
 * folder walk runs the same scan on each matching file and joins the results.
 */
#include "SourceTexts.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quorvel::testing {

namespace {

// Picks the length by the size of the code point. U+00B7 takes two bytes: 0xC0 | (0xB7 >> 6) is
// C2, and 0x80 | (0xB7 & 0x3F) is B7.
void appendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Decodes one escape starting after the backslash at `i`; returns the index of its last character.
size_t decodeEscape(std::string_view s, size_t i, std::string& out)
{
    char c = s[i];
    // std::stoul throws when no hex digit is found, so a malformed escape stops the scan with an
    // exception.
    auto hex = [&](size_t from, size_t count) {
        return std::stoul(std::string(s.substr(from, count)), nullptr, 16);
    };
    switch (c) {
    case 'n':
        out += '\n';
        return i;
    case 't':
        out += '\t';
        return i;
    case 'r':
        out += '\r';
        return i;
    case '0':
        out += '\0';
        return i;
    case 'u':
        appendUtf8(out, hex(i + 1, 4));
        return i + 4;
    case 'U':
        appendUtf8(out, hex(i + 1, 8));
        return i + 8;
    case 'x': {
        // \x takes as many hex digits as follow: in "\x1b[2J" it stops at "[" and yields the
        // single byte 1B.
        size_t end = i + 1;
        while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end])))
            ++end;
        out += char(hex(i + 1, end - i - 1));
        return end - 1;
    }
    default:
        out += c;
        return i; // \" \\ \' \?
    }
}

bool isIdentifierCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

std::vector<SourceText> sourceTexts(std::string_view s, const std::string& file)
{
    std::vector<SourceText> texts;
    std::string lastIdentifier; // the identifier before the latest "(", when nothing else came between
    bool afterCatalogueCall = false;
    bool inLiteralRun = false; // the latest token was a string literal
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            // Without a newline, find() gives npos and min() turns that into the end of the text,
            // which ends the loop.
            i = std::min(s.find('\n', i), s.size());
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // Lands on the closing "/", and the loop's own step moves past it.
            i = std::min(s.find("*/", i + 2), s.size()) + 1;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (c == '\'') { // a character literal: skip it
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\')
                    ++i;
            inLiteralRun = false;
            afterCatalogueCall = false;
            continue;
        }
        if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !isIdentifierCharacter(s[i - 1]))) {
            size_t open = s.find('(', i);
            // The delimiter lies between the quote and the parenthesis: R"cpp( is closed by )cpp",
            // so a plain quote in the body doesn't end it.
            std::string closing = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
            size_t end = s.find(closing, open);
            std::string body(s.substr(open + 1, end - open - 1));
            texts.push_back({body, false, file});
            i = end + closing.size() - 1;
            inLiteralRun = false;
            continue;
        }
        if (c == '"') {
            std::string text;
            // decodeEscape returns the escape's last character, not the one after, because this
            // loop still adds one. An escaped quote is consumed there and can't end the literal.
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\')
                    i = decodeEscape(s, i + 1, text);
                else
                    text += s[i];
            }
            // A joined piece keeps the flag of the first: tr("a" "b") gives one catalogued "ab".
            // In tr("a", "b") the comma ends the run, and "b" is listed apart as not catalogued.
            if (inLiteralRun) {
                texts.back().text += text;
            } else {
                texts.push_back({text, afterCatalogueCall, file});
            }
            inLiteralRun = true;
            afterCatalogueCall = false;
            continue;
        }
        inLiteralRun = false;
        if (isIdentifierCharacter(c)) {
            // Taking the identifier whole keeps str( from passing for tr(.
            size_t end = i;
            while (end < s.size() && isIdentifierCharacter(s[end]))
                ++end;
            lastIdentifier = std::string(s.substr(i, end - i));
            i = end - 1;
            afterCatalogueCall = false;
            continue;
        }
        // Clearing the name after the test means just a parenthesis right behind tr or trf counts.
        // In quorvel::trf( the colons clear "quorvel" before trf is read.
        afterCatalogueCall = c == '(' && (lastIdentifier == "tr" || lastIdentifier == "trf");
        lastIdentifier.clear();
    }
    return texts;
}

std::vector<SourceText> sourceTextsUnder(const std::filesystem::path& root,
                                         const std::vector<std::string>& folders,
                                         const std::filesystem::path& skipped)
{
    std::vector<SourceText> all;
    for (const std::string& folder : folders) {
        // A missing folder throws here, so a wrong root can't pass for a program without texts.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp" && extension != ".h"))
                continue;
            // Compares the files themselves, so a differently spelled path to the skipped file
            // still matches.
            if (std::filesystem::equivalent(entry.path(), skipped))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream buffer;
            buffer << in.rdbuf();
            std::string relative = std::filesystem::relative(entry.path(), root).string();
            std::vector<SourceText> texts = sourceTexts(buffer.str(), relative);
            all.insert(all.end(), texts.begin(), texts.end());
        }
    }
    return all;
}

} // namespace quorvel::testing
