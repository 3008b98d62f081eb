/*
 * Builds the word lists that questions are tested against and offers two ways to use them: has()
 * looks for plain substrings, regexAlternatives() makes a piece for a larger pattern. Every list
 * goes through list(), which appends the catalogue's words, split by localized(), to an English
 * base. The twelve accessors keep their result in a function-local static, so what the catalogue
 * answered at the first call stays until the process ends. at() and asking() consult the catalogue
 * again on each call.
 */
#include "QuorvelCore/Ask/AskWords.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>

namespace quorvel::AskWords {

namespace {

// The catalogue's value for a key that is not English text: the translation when there is one, else the
// English value.
std::string_view catalogueValue(std::string_view key, std::string_view englishValue)
{
    std::string_view value = StringCatalogue::lookUp(key);
    // A lookup that hands back the key itself counts as untranslated. Without this test the key
    // would be split like a value, and "ask.words.memory" would become a keyword.
    return value == key ? englishValue : value;
}

// A list of the table: its English value is its base words joined with ", ", so English adds them again,
// which changes no test.
std::vector<std::string> withCatalogue(std::vector<std::string> base, std::string_view key)
{
    std::string englishValue;
    for (const std::string& word : base)
        englishValue += (englishValue.empty() ? "" : ", ") + word;
    // The base is moved away here, so the joined text must be complete by now: {"ram", "memory"}
    // has given "ram, memory".
    return list(std::move(base), key, englishValue);
}

} // namespace

std::vector<std::string> localized(std::string_view text)
{
    std::vector<std::string> words;
    // Kept in a named variable because `rest` and `piece` are views into it for the whole loop.
    std::string lower = AskText::lowered(text);
    std::string_view rest = lower;
    while (true) {
        size_t comma = rest.find(',');
        std::string_view piece = TextParsing::trimmed(rest.substr(0, comma), " \t");
        // An empty word would be found in every question by has(), so "RAM, ,Disk," yields just
        // "ram" and "disk".
        if (!piece.empty())
            words.emplace_back(piece);
        // Tested after the piece is stored, since the last word has no comma behind it.
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return words;
}

std::vector<std::string> list(std::vector<std::string> base, std::string_view key,
                              std::string_view englishValue)
{
    // Only the catalogue's words are lower-cased on the way in; base words must already be written
    // in lower case to match a lowered question.
    for (std::string& word : localized(catalogueValue(key, englishValue)))
        base.push_back(std::move(word));
    return base;
}

const std::vector<std::string>& memory()
{
    static const std::vector<std::string> words = withCatalogue({"ram", "memory"}, "ask.words.memory");
    return words;
}
const std::vector<std::string>& battery()
{
    static const std::vector<std::string> words =
        withCatalogue({"battery", "charge", "drain"}, "ask.words.battery");
    return words;
}
const std::vector<std::string>& storage()
{
    static const std::vector<std::string> words =
        withCatalogue({"storage", "disk", "space"}, "ask.words.storage");
    return words;
}
const std::vector<std::string>& network()
{
    static const std::vector<std::string> words =
        withCatalogue({"upload", "download", "network", "internet", "wi-fi", "wifi"}, "ask.words.network");
    return words;
}
const std::vector<std::string>& heat()
{
    static const std::vector<std::string> words =
        withCatalogue({"fan", "hot", "heat", "loud", "warm"}, "ask.words.heat");
    return words;
}
const std::vector<std::string>& rightNow()
{
    static const std::vector<std::string> words = withCatalogue(
        {"slow", "fan", "hot", "heat", "loud", "busy", "lag", "wrong", "happening", "status", "how is", "ok"},
        "ask.words.rightNow");
    return words;
}
const std::vector<std::string>& yesterday()
{
    static const std::vector<std::string> words = withCatalogue({"yesterday"}, "ask.words.yesterday");
    return words;
}
const std::vector<std::string>& lastNight()
{
    static const std::vector<std::string> words = withCatalogue({"last night"}, "ask.words.lastNight");
    return words;
}
const std::vector<std::string>& thisMorning()
{
    static const std::vector<std::string> words = withCatalogue({"this morning"}, "ask.words.thisMorning");
    return words;
}
const std::vector<std::string>& thisAfternoon()
{
    static const std::vector<std::string> words =
        withCatalogue({"this afternoon"}, "ask.words.thisAfternoon");
    return words;
}
const std::vector<std::string>& thisEvening()
{
    static const std::vector<std::string> words =
        withCatalogue({"tonight", "this evening"}, "ask.words.thisEvening");
    return words;
}
const std::vector<std::string>& today()
{
    static const std::vector<std::string> words = withCatalogue({"today", "earlier"}, "ask.words.today");
    return words;
}

std::vector<std::string> at()
{
    return list({"at", "around", "about"}, "ask.words.at", "at, around, about");
}

std::vector<std::string> asking()
{
    return list({"what is", "what's", "whats", "quit", "stop", "is"}, "ask.words.asking",
                "what is, what's, whats, quit, stop, is");
}

// An empty list gives an empty pattern. The result carries no parentheses, and "|" binds loosest
// in a regular expression, so a caller that adds text around it has to group it.
std::string regexAlternatives(const std::vector<std::string>& words)
{
    std::vector<std::string> seen;
    std::string alternation;
    for (const std::string& word : words) {
        // Repeats are normal here: untranslated, at() returns its three words twice, and this
        // reduces them to "at|around|about".
        if (std::find(seen.begin(), seen.end(), word) != seen.end())
            continue;
        seen.push_back(word);
        alternation += (alternation.empty() ? "" : "|") + AskText::escapedPattern(word);
    }
    return alternation;
}

// The comparison is byte for byte, so the caller lowers the question first. An empty list matches
// nothing.
bool has(std::string_view loweredQuestion, const std::vector<std::string>& words)
{
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        return loweredQuestion.find(word) != std::string_view::npos;
    });
}

} // namespace quorvel::AskWords
