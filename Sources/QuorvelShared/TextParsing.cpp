/*
 * Small helpers for cutting up text; those that return a view point into the caller's text, which
 * must outlive the result.
 */
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <cctype>

namespace quorvel::TextParsing {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view takeLine(std::string_view& rest)
{
    std::size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    // For "a\nb" the line is "a" and "b" remains. Without a newline everything is taken, so
    // repeated calls end with `rest` empty.
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    return line;
}

std::string_view trimmed(std::string_view text, std::string_view characters)
{
    auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::string_view lastComponent(std::string_view path)
{
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view withoutExtension(std::string_view name)
{
    auto dot = name.rfind('.');
    // A dot in front is part of the name: ".profile" stays whole, while "a.tar.gz" becomes
    // "a.tar".
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string lowercased(std::string_view text)
{
    std::string lower(text);
    // tolower() is undefined for negative values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace quorvel::TextParsing
