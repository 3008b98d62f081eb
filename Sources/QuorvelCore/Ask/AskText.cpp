/*
 * Wraps ICU so that the question code can work on plain UTF-8 strings. Text is opened as a UText,
 * which makes the positions from grapheme iteration and regular expressions byte offsets; these
 * can be passed straight to substr() and between firstMatch() and standsAlone(). A character here
 * is a grapheme cluster, and the tests for letters, numbers and blanks look at its first code
 * point. ICU failures don't throw: they end as no match, unchanged text or a plain fallback. Case
 * changes use the root locale, so results don't vary with the user's language.
 */
#include "QuorvelCore/Ask/AskText.hpp"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace quorvel::AskText {

namespace {

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using UTextPointer = std::unique_ptr<UText, UTextCloser>;

// A read-only view of UTF-8 bytes whose native indexes are byte offsets.
UTextPointer openUTF8(std::string_view text, UErrorCode& status)
{
    // Passing null makes ICU allocate the UText, which UTextCloser later closes. The bytes aren't
    // copied, so `text` must outlive the result.
    return UTextPointer(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
}

// A grapheme iterator over `text`, or null when ICU cannot make one.
std::unique_ptr<icu::BreakIterator> graphemes(std::string_view text, UTextPointer& holder)
{
    // The caller owns `holder` and must keep it, and the text beneath it, for as long as the
    // iterator is in use. ICU calls do nothing once the status is a failure, so one check covers
    // both opening and creating.
    UErrorCode status = U_ZERO_ERROR;
    holder = openUTF8(text, status);
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator)
        return nullptr;
    iterator->setText(holder.get(), status);
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
}

UChar32 firstCodePoint(std::string_view character)
{
    // The sentinel is negative, and U8_NEXT also gives a negative value for malformed bytes. The
    // callers' `c >= 0` tests therefore answer false for both.
    if (character.empty())
        return U_SENTINEL;
    int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(character.data(), offset, static_cast<int32_t>(character.size()), c);
    return c;
}

// The matcher works with the pattern object and the subject, so the three travel together. The
// pattern is declared before the matcher and is thus destroyed after it.
struct Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    UTextPointer subject;
};

// A matcher of `pattern` over `text`; its pattern null when the pattern does not compile.
Compiled compile(const std::string& pattern, std::string_view text)
{
    Compiled compiled;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    compiled.pattern.reset(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    if (U_FAILURE(status) || !compiled.pattern)
        return {};
    compiled.subject = openUTF8(text, status);
    compiled.matcher.reset(compiled.pattern->matcher(status));
    if (U_FAILURE(status) || !compiled.matcher)
        return {};
    // Resetting to the UText instead of a UnicodeString keeps match positions in bytes rather than
    // UTF-16 units.
    compiled.matcher->reset(compiled.subject.get());
    return compiled;
}

} // namespace

// The result can differ in byte length from the input, so offsets found in one don't fit the
// other.
std::string lowered(std::string_view text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

// The text can grow: "ß" becomes "SS".
std::string uppercased(std::string_view text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> pieces;
    UTextPointer holder;
    auto iterator = graphemes(text, holder);
    // Without an iterator each byte becomes a piece of its own, so the pieces still join up to the
    // original text.
    if (!iterator) {
        for (char byte : text)
            pieces.emplace_back(1, byte);
        return pieces;
    }
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        pieces.emplace_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    return pieces;
}

// A letter followed by a combining accent counts as one. If ICU gives no iterator, the number of
// bytes is returned instead.
size_t characterCount(std::string_view text)
{
    UTextPointer holder;
    auto iterator = graphemes(text, holder);
    if (!iterator)
        return text.size();
    size_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

bool isLetter(std::string_view character)
{
    UChar32 c = firstCodePoint(character);
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

// Broader than the digits 0 to 9: "½" and full-width digits count too. Code that wants to convert
// the result must test for plain digits itself.
bool isNumber(std::string_view character)
{
    UChar32 c = firstCodePoint(character);
    return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetterOrNumber(std::string_view character)
{
    return isLetter(character) || isNumber(character);
}

bool isUppercase(std::string_view character)
{
    UChar32 c = firstCodePoint(character);
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_UPPERCASE);
}

bool isWhiteSpace(std::string_view character)
{
    UChar32 c = firstCodePoint(character);
    return c >= 0 && u_isUWhiteSpace(c);
}

std::string trimmed(std::string_view text)
{
    if (text.size() > static_cast<size_t>(INT32_MAX)) // beyond ICU's offsets; no question is this long
        return std::string(text);
    const char* bytes = text.data();
    auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    // `start` moves only after a character has proved to be white space, so the first other one is
    // kept whole. Malformed bytes count as content and end the trimming.
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        start = next;
    }
    int32_t end = length;
    // Walks back by whole code points and no further than `start`, so text of nothing but white
    // space ends as an empty string.
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// Skipping empty parts lets callers pass optional sentences without checking them, and no double
// blanks appear.
std::string sentences(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        if (!part.empty())
            text += (text.empty() ? "" : " ") + part;
    return text;
}

// A pattern that doesn't compile and a text without a match both give nullopt; the caller can't
// tell them apart.
std::optional<Match> firstMatch(const std::string& pattern, std::string_view text)
{
    Compiled compiled = compile(pattern, text);
    if (!compiled.matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!compiled.matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    int64_t start = compiled.matcher->start64(status);
    int64_t end = compiled.matcher->end64(status);
    if (U_FAILURE(status) || start < 0 || end < start)
        return std::nullopt;
    Match match;
    match.start = static_cast<size_t>(start);
    match.end = static_cast<size_t>(end);
    match.text = std::string(text.substr(match.start, match.end - match.start));
    return match;
}

// The replacement is inserted literally, so "$1" has no special meaning. Without a match the text
// comes back unchanged.
std::string replacingFirst(const std::string& pattern, std::string_view text, std::string_view replacement)
{
    std::optional<Match> match = firstMatch(pattern, text);
    if (!match)
        return std::string(text);
    std::string result(text.substr(0, match->start));
    result += replacement;
    result += text.substr(match->end);
    return result;
}

std::string escapedPattern(std::string_view word)
{
    // Outside a character class these are the characters ICU gives a meaning; everything else is literal.
    static constexpr std::string_view special = "\\^$.|?*+()[]{}-/#&~";
    std::string escaped;
    // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are never
    // ASCII and can't equal a special one. "c++" becomes "c\+\+".
    for (char c : word) {
        if (special.find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Takes a half-open byte range and checks the character on either side: "cat" stands alone in "a
// cat," but not in "cats" or "cat5". The edges of the text count as free.
bool standsAlone(std::string_view text, size_t start, size_t end)
{
    UTextPointer holder;
    auto iterator = graphemes(text, holder);
    if (!iterator)
        return false;
    // A piece that starts or ends inside a character (a base letter without its accent) is not that word.
    if (!iterator->isBoundary(static_cast<int32_t>(start)) ||
        !iterator->isBoundary(static_cast<int32_t>(end)))
        return false;
    // Steps back to the start of the whole character before the range, so an accented letter is
    // judged by its base letter and not by its last bytes.
    if (start > 0) {
        int32_t before = iterator->preceding(static_cast<int32_t>(start));
        if (isLetterOrNumber(text.substr(static_cast<size_t>(before), start - static_cast<size_t>(before))))
            return false;
    }
    if (end < text.size()) {
        int32_t after = iterator->following(static_cast<int32_t>(end));
        if (isLetterOrNumber(text.substr(end, static_cast<size_t>(after) - end)))
            return false;
    }
    return true;
}

} // namespace quorvel::AskText
