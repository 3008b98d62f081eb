/*
 * Checks guide entries one by one and gathers a message for each fault instead of stopping at the
 * first. Ids and names are remembered across entries, so a repeat is reported against the later
 * entry. The prose of an entry is joined, lowercased and then searched for each banned word with
 * patterns compiled beforehand. Nothing is changed in the entries; the caller gets only the
 * messages, and an empty list means no check objected.
 */
#include "QuorvelCore/Guide/GuideChecks.hpp"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace quorvel {

namespace {

// Words that make a calm explanation sound like a cleaner-app advert.
const std::vector<std::string>& bannedWords()
{
    static const std::vector<std::string> words{"kill",  "boost",   "junk",     "threat",
                                                "virus", "malware", "optimize", "free up ram"};
    return words;
}

// The root locale keeps the result the same for every user; under Turkish rules a capital "I"
// would become a dotless one and ids would compare differently.
std::string lowercased(const std::string& text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

// A banned word counts where a word starts with it: "killing" does, "skill" does not.
class BannedWordSearch {
public:
    BannedWordSearch()
    {
        for (const auto& word : bannedWords()) {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::RegexPattern> pattern(
                icu::RegexPattern::compile(icu::UnicodeString::fromUTF8("\\b\\Q" + word + "\\E"), 0, status));
            // A null takes the place of a pattern that did not compile, so that index i here still
            // means word i of bannedWords().
            patterns_.emplace_back(U_SUCCESS(status) ? std::move(pattern) : nullptr);
        }
    }

    bool found(size_t wordIndex, const icu::UnicodeString& prose) const
    {
        const auto& pattern = patterns_[wordIndex];
        if (!pattern)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        // The matcher holds the search position and is made for each call, which leaves the shared
        // patterns unchanged. It refers to the prose without copying it, so the text must outlive
        // the call.
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(prose, status));
        return U_SUCCESS(status) && matcher->find(0, status) && U_SUCCESS(status);
    }

private:
    std::vector<std::unique_ptr<icu::RegexPattern>> patterns_;
};

std::string proseOf(const GuideEntry& entry)
{
    // The spaces keep the last word of one text from running into the first of the next, which
    // would hide a word start from the search.
    std::string prose = entry.headline + " " + entry.whatItDoes + " " + entry.normal + " " +
                        entry.quitEffect + " " + entry.advice;
    for (const auto& line : entry.whyBusy)
        prose += " " + line;
    return lowercased(prose);
}

bool endsWithPeriod(const std::string& text)
{
    return !text.empty() && text.back() == '.';
}

bool isKnownCategory(const std::string& category)
{
    const auto& words = guideCategories();
    return std::find(words.begin(), words.end(), category) != words.end();
}

} // namespace

std::vector<std::string> guideProblems(const std::vector<GuideEntry>& entries)
{
    // Static, so the patterns are compiled on the first call only.
    static const BannedWordSearch search;
    std::vector<std::string> problems;
    std::unordered_set<std::string> idsSeen;
    std::unordered_set<std::string> namesSeen;

    for (const auto& entry : entries) {
        const std::string& id = entry.id;
        if (!idsSeen.insert(id).second)
            problems.push_back(id + ": duplicate id");
        if (id != lowercased(id))
            problems.push_back(id + ": id must be lowercase");
        for (const auto& name : entry.match.names)
            if (!namesSeen.insert(name).second && entry.match.pathContains.empty())
                problems.push_back(id + ": name " + name + " is in two entries");
        if (entry.match.names.empty() && entry.match.bundleIDs.empty() && entry.match.pathContains.empty())
            problems.push_back(id + ": matches nothing");
        if (!endsWithPeriod(entry.headline))
            problems.push_back(id + ": the headline must end with a period");
        if (entry.whatItDoes.empty() || entry.displayName.empty() || entry.belongsTo.empty())
            problems.push_back(id + ": missing text");
        if (!isKnownCategory(entry.category))
            problems.push_back(id + ": unknown category " + entry.category);

        auto prose = icu::UnicodeString::fromUTF8(proseOf(entry));
        for (size_t i = 0; i < bannedWords().size(); ++i)
            if (search.found(i, prose))
                problems.push_back(id + ": uses \u201C" + bannedWords()[i] + "\u201D");
    }
    return problems;
}

} // namespace quorvel
