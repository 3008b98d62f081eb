#include "QuorvelCore/CLI/AnswerText.hpp"

#include "QuorvelShared/TextParsing.hpp"
#include "QuorvelShared/VisibleText.hpp"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::AnswerText {

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Plain ASCII without a CR LF pair: every byte is one user-perceived character (the only ASCII pair that
// forms one character is CR LF), so no break rules need loading.
bool isOneCharacterPerByte(std::string_view text)
{
    return isAscii(text) && text.find("\r\n") == std::string_view::npos;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string cell(std::string_view text, int width)
{
    size_t wanted = width > 0 ? static_cast<size_t>(width) : 0;
    if (isOneCharacterPerByte(text)) {
        std::string result(text.substr(0, wanted));
        result.append(wanted - result.size(), ' ');
        return result;
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Where each user-perceived character ends; code points stand in when ICU has no break rules.
    std::vector<int32_t> ends;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && characters) {
        characters->setText(unicode);
        characters->first();
        for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next())
            ends.push_back(end);
    } else {
        for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1))
            ends.push_back(unicode.moveIndex32(i, 1));
    }
    std::string result;
    if (ends.size() > wanted) {
        icu::UnicodeString(unicode, 0, wanted == 0 ? 0 : ends[wanted - 1]).toUTF8String(result);
        return result;
    }
    unicode.toUTF8String(result);
    result.append(wanted - ends.size(), ' ');
    return result;
}

std::string whole(double value)
{
    if (!std::isfinite(value))
        return "\u2013";
    return std::to_string(std::llround(std::clamp(value, -9e18, 9e18)));
}

json::Value oneDecimal(double value)
{
    if (!std::isfinite(value))
        return nullptr;
    return std::round(value * 10) / 10;
}

bool sameIgnoringCase(std::string_view left, std::string_view right)
{
    // Case folding changes no ASCII character but A-Z, so two ASCII texts compare byte by byte. (An ASCII
    // text can still equal a non-ASCII one: "ss" and "\u00df", "k" and the Kelvin sign.)
    if (isAscii(left) && isAscii(right))
        return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                          [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    auto unicode = [](std::string_view text) {
        return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    };
    return unicode(left).caseCompare(unicode(right), U_FOLD_CASE_DEFAULT) == 0;
}

std::string_view trimmedName(std::string_view text)
{
    return TextParsing::trimmed(text, " \t");
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

std::string shown(std::string_view text)
{
    return VisibleText::escaped(text);
}

std::string lines(const std::vector<std::string>& lines)
{
    std::string result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += '\n';
        result += VisibleText::escaped(lines[i]);
    }
    return result;
}

} // namespace quorvel::AnswerText
