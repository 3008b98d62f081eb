// The test for a word in a question that looks like a program's name ("foo_agent", "syncd", "node18"), for
// questions about programs that neither run nor are in the guide.

#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/AskWords.hpp"

#include <algorithm>

namespace quorvel {

// Everyday words that programName() must not take for programs. Several would pass its spelling
// tests: "should" ends in "d" and has more than four characters, "wi-fi" has a hyphen. Entries
// must be lower-case, since they are compared with a lowered question.
const std::set<std::string>& AskEngine::plainWords()
{
    static const std::set<std::string> words{
        "should", "would",     "could",   "loud",   "need",    "happened",   "used",      "cloud",
        "upload", "download",  "started", "worked", "asked",   "background", "around",    "good",
        "weird",  "installed", "needed",  "wi-fi",  "plugged", "tired",      "overloaded"};
    return words;
}

std::optional<std::string> AskEngine::programName(const std::string& loweredQuestion)
{
    // The class lists only small letters, so the question must arrive lower-cased. The word has to
    // follow an asking word and have at least four characters.
    std::string pattern = "(" + AskWords::regexAlternatives(AskWords::asking()) + ")\\s+([a-z0-9_.\\-]{4,})";
    std::optional<AskText::Match> match = AskText::firstMatch(pattern, loweredQuestion);
    if (!match)
        return std::nullopt;
    std::string_view matched = match->text;
    // An asking word may contain blanks itself, but the candidate can't, so the last blank
    // separates them.
    size_t lastBlank = matched.find_last_of(' ');
    std::string_view candidate =
        lastBlank == std::string_view::npos ? matched : matched.substr(lastBlank + 1);
    // A candidate made of nothing but these marks is no name. Leaving here also guarantees that
    // the trimmed candidate isn't empty when back() is called below: "node18." becomes "node18".
    size_t first = candidate.find_first_not_of(".-?");
    if (first == std::string_view::npos)
        return std::nullopt;
    candidate = candidate.substr(first, candidate.find_last_not_of(".-?") - first + 1);

    bool looksLikeAProgram =
        candidate.find('_') != std::string_view::npos || candidate.find('-') != std::string_view::npos ||
        std::any_of(candidate.begin(), candidate.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (candidate.back() == 'd' && candidate.size() > 4);
    if (!looksLikeAProgram || plainWords().count(std::string(candidate)))
        return std::nullopt;
    return std::string(candidate);
}

} // namespace quorvel
