/*
 * Tests whether a text contains the trimmed query, ignoring case. The constructor prepares the
 * query's lower-cased and case-folded forms once, so matches has only the text left to convert.
 */
#include "QuorvelApp/Screens/Apps/SearchQuery.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <unicode/unistr.h>

#include <algorithm>

namespace quorvel {

namespace {

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase();
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

} // namespace

SearchQuery::SearchQuery(std::string_view search) : trimmed_(TextParsing::trimmed(search, " \t"))
{
    asciiOnly_ = isASCII(trimmed_);
    foldedASCII_ = TextParsing::lowercased(trimmed_);
    folded_ = folded(trimmed_);
}

bool SearchQuery::matches(std::string_view text) const
{
    if (trimmed_.empty())
        return true;
    // When both sides are ASCII the search runs in place, without building strings. The query is
    // already lower-cased, so only the text's characters are lowered.
    if (asciiOnly_ && isASCII(text)) {
        const auto found = std::search(text.begin(), text.end(), foldedASCII_.begin(), foldedASCII_.end(),
                                       [](char a, char b) { return lower(a) == b; });
        return found != text.end();
    }
    // One non-ASCII side is enough to come here: "STRASSE" finds "straße", as both fold to
    // "strasse".
    return folded(text).find(folded_) != std::string::npos;
}

} // namespace quorvel
