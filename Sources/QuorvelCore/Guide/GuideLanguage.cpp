/*
 * Reduces locale settings to a primary language code and checks the shape of language tags. The
 * environment is read through a function the caller may supply; the overload without arguments
 * passes the process environment. The LANGUAGE list is tried first, then the single locale
 * variables, and English is the last resort.
 */
#include "QuorvelCore/Guide/GuideLanguage.hpp"

#include <cctype>
#include <cstdlib>

namespace quorvel {

namespace {

// Plain ranges are used because std::isalpha depends on the C locale.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// "de_DE.UTF-8@euro" -> "de"; empty for C, POSIX and anything that is not a language.
std::string primaryLanguage(std::string_view locale)
{
    size_t end = locale.find_first_of("_-.@");
    std::string_view language = locale.substr(0, end);
    // This length check is what turns away "C", with one letter, and "POSIX", with five.
    if (language.size() < 2 || language.size() > 3)
        return {};
    std::string lowered;
    for (char c : language) {
        if (!isAsciiLetter(c))
            return {};
        lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return lowered;
}

} // namespace

bool isLanguageTag(std::string_view code)
{
    // ^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})*$
    size_t i = 0;
    while (i < code.size() && isAsciiLetter(code[i]))
        ++i;
    if (i < 2 || i > 3)
        return false;
    while (i < code.size()) {
        if (code[i] != '-' && code[i] != '_')
            return false;
        // Steps over the separator and marks the start of the part. For "pt-BR" the part runs from
        // 3 to 5, two characters, and passes; "pt-" has a part of length zero and fails.
        size_t start = ++i;
        while (i < code.size() && isAsciiAlnum(code[i]))
            ++i;
        if (i - start < 2 || i - start > 8)
            return false;
    }
    return true;
}

std::string preferredGuideLanguage(const std::function<const char*(const char*)>& environment)
{
    // A colon-separated list in order of preference: "C:de_AT:fr" gives "de", as "C" is skipped.
    // If no item is usable, the variables below decide.
    if (const char* list = environment("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            if (auto language = primaryLanguage(rest.substr(0, colon)); !language.empty())
                return language;
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        // An empty value counts as unset. LC_ALL=C with LANG=de_DE gives "en", since LC_ALL is set
        // and ends the search.
        if (!value || !*value)
            continue;
        // The first set variable decides, as for the C library; C and POSIX mean English.
        auto language = primaryLanguage(value);
        return language.empty() ? "en" : language;
    }
    return "en";
}

std::string preferredGuideLanguage()
{
    return preferredGuideLanguage([](const char* name) { return std::getenv(name); });
}

} // namespace quorvel
