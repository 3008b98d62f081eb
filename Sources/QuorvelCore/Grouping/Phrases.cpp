/*
 * Turns names and guide entries into short wording for app rows. The activity text is chosen in a
 * fixed order: the tab sentence for browser renderers, then the entry's own text, then the
 * headline with its "... is " opening cut off. The shortened app name is used only in the tab
 * sentence, while the headline is compared with the full names.
 */
#include "QuorvelCore/Grouping/Phrases.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorvel::Phrases {

namespace {

std::string upperFirst(std::string_view text)
{
    if (text.empty())
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(bytes, offset, static_cast<int32_t>(text.size()), first);
    // U8_NEXT gives a negative value for malformed UTF-8, and such text is returned unchanged.
    if (first < 0)
        return std::string(text);
    UChar32 upper = u_toupper(first);
    char encoded[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool failed = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(encoded), length, U8_MAX_LENGTH, upper, failed);
    if (failed)
        return std::string(text);
    return std::string(encoded, static_cast<size_t>(length)) +
           std::string(text.substr(static_cast<size_t>(offset)));
}

} // namespace

std::string shortName(std::string_view name)
{
    for (std::string_view prefix : {"Google ", "Microsoft ", "Mozilla ", "Brave "}) {
        // A name that is only the prefix is passed over, as nothing would remain of it.
        if (!name.starts_with(prefix) || name.size() <= prefix.size())
            continue;
        std::string_view rest = name.substr(prefix.size());
        if (rest != "Browser")
            return std::string(rest);
        // Cutting the prefix would leave the bare word "Browser", so the maker's name is kept and
        // " Browser", eight characters, is removed instead.
        std::string result(name);
        for (size_t found = result.find(" Browser"); found != std::string::npos;
             found = result.find(" Browser"))
            result.erase(found, 8);
        return result;
    }
    return std::string(name);
}

std::string doing(const GuideEntry& entry, std::string_view groupName)
{
    if (entry.category == "browser")
        for (const std::string& fragment : entry.match.pathContains)
            if (fragment.find("Renderer") != std::string::npos)
                return trf("One %@ tab is busy", shortName(groupName));
    if (entry.doing && !entry.doing->empty())
        return *entry.doing;
    // With the group "Safari", the headline "Safari is loading a page." loses its period and its
    // opening, and becomes "Loading a page".
    std::string_view headline = entry.headline;
    if (!headline.empty() && headline.back() == '.')
        headline.remove_suffix(1);
    for (const std::string& subject : {std::string(groupName), entry.displayName, entry.belongsTo}) {
        std::string prefix = subject + " is ";
        if (headline.starts_with(prefix))
            return upperFirst(headline.substr(prefix.size()));
    }
    return std::string(headline);
}

} // namespace quorvel::Phrases
