#include "QuorvelCore/Ask/ProgramMention.hpp"

#include "QuorvelCore/Ask/AskText.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace quorvel::ProgramMention {
namespace {

// Names in the bundled guide that people also use as ordinary words in questions about their computer.
const std::set<std::string, std::less<>>& everydayWords()
{
    static const std::set<std::string, std::less<>> words = {
        "bundle", "cat",    "code",  "cursor", "cut",  "dash",    "discover", "find",   "flush", "head",
        "init",   "less",   "locate", "login", "make", "master",  "more",     "perf",   "pickup", "sample",
        "screen", "sleep",  "snap",  "sort",   "tail", "timeout", "top",      "tuned",  "watch", "zoom",
    };
    return words;
}

bool isProgramWord(const std::string& word)
{
    static const std::set<std::string, std::less<>> words = {"process", "processes", "command", "commands",
                                                               "program", "programs",  "app",     "apps"};
    return words.count(AskText::lowered(word)) > 0;
}

bool qualifiesNextWord(const std::string& word)
{
    std::string lowered = AskText::lowered(word);
    return lowered == "top" || lowered == "more" || lowered == "less";
}

constexpr std::array<std::string_view, 7> quotes = {"\"", "'", "`", "\u201C", "\u201D", "\u2018", "\u2019"};

bool endsWithQuote(std::string_view text)
{
    return std::any_of(quotes.begin(), quotes.end(), [&](std::string_view q) { return text.ends_with(q); });
}

bool startsWithQuote(std::string_view text)
{
    return std::any_of(quotes.begin(), quotes.end(), [&](std::string_view q) { return text.starts_with(q); });
}

// The word appears somewhere in the lower-cased question between two quotation marks or backticks.
bool isQuoted(std::string_view lowered, const std::string& word)
{
    std::string wanted = AskText::lowered(word);
    for (size_t at = lowered.find(wanted); at != std::string::npos; at = lowered.find(wanted, at + 1)) {
        std::string_view before = lowered.substr(0, at);
        std::string_view after = lowered.substr(at + wanted.size());
        if (endsWithQuote(before) && startsWithQuote(after))
            return true;
    }
    return false;
}

// "what is top", "what's top" (split at the apostrophe), "whats top", "what does top".
bool asksWhatItIs(const std::vector<std::string>& words, size_t index)
{
    auto word = [&](size_t back) { return index >= back ? AskText::lowered(words[index - back]) : std::string(); };
    if (word(1) == "whats")
        return true;
    return word(2) == "what" && (word(1) == "is" || word(1) == "s" || word(1) == "does");
}

} // namespace

bool isEverydayWord(std::string_view word)
{
    return everydayWords().count(AskText::lowered(word)) > 0;
}

bool isAboutProgram(std::string_view loweredQuestion, const std::vector<std::string>& words, size_t index,
                    bool running)
{
    if (index >= words.size())
        return false;
    if (words.size() == 1 || isQuoted(loweredQuestion, words[index]))
        return true;
    if (index > 0 && isProgramWord(words[index - 1]))
        return true;
    // "the top app" and "more processes" are about apps and processes: these words qualify the noun after
    // them, so only "the program top" names the program.
    if (index + 1 < words.size() && isProgramWord(words[index + 1]) && !qualifiesNextWord(words[index]))
        return true;
    return running && asksWhatItIs(words, index);
}

} // namespace quorvel::ProgramMention
