/*
 * Checks a rewording against the facts it was made from, using plain text comparison and no
 * understanding of meaning. accepts() trims the text and runs four tests, for length, banned
 * words, numbers and names, stopping at the first that fails. The last two break both texts into
 * numbers or words the same way and look up each candidate from the rewording among those of the
 * facts. A different spelling of a true fact is therefore refused.
 */
#include "QuorvelCore/Ask/AnswerValidator.hpp"

#include "QuorvelCore/Ask/AskText.hpp"

#include <algorithm>
#include <array>

namespace quorvel::AnswerValidator {

namespace {

// Punctuation trimmed from both ends of a word.
constexpr std::array<std::string_view, 15> trimmedPunctuation{
    ".", ",", ";", ":", "!", "?", "(", ")", "\"", "'", "\u201C", "\u201D", "\u2019", "\u2013", "\u2014",
};

bool isTrimmedPunctuation(std::string_view character)
{
    return std::find(trimmedPunctuation.begin(), trimmedPunctuation.end(), character) !=
           trimmedPunctuation.end();
}

std::string trimPunctuation(std::string_view piece)
{
    std::vector<std::string> characters = AskText::characters(piece);
    auto first = std::find_if_not(characters.begin(), characters.end(), isTrimmedPunctuation);
    // The backward search stops at first, so a piece made only of punctuation gives an empty word
    // instead of running past the start. Marks inside a word stay: "(don't)," gives "don't".
    auto last =
        std::find_if_not(characters.rbegin(), std::make_reverse_iterator(first), isTrimmedPunctuation);
    std::string word;
    for (auto it = first; it != last.base(); ++it)
        word += *it;
    return word;
}

// Pieces between spaces and line feeds; tabs and other white space stay inside.
std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> result;
    size_t start = 0;
    // The loop runs one step past the end so that the last piece is stored too. Runs of separators
    // add nothing, so no piece is empty. The pieces are views and last only as long as the text.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == '\n') {
            if (i > start)
                result.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

std::string_view trimmedDotsAndColons(std::string_view number)
{
    size_t first = number.find_first_not_of(".:");
    if (first == std::string_view::npos)
        return {};
    size_t last = number.find_last_not_of(".:");
    return number.substr(first, last - first + 1);
}

// White space and line breaks at both ends, as people would not count them.
std::string trimmedWhiteSpace(std::string_view text)
{
    std::vector<std::string> characters = AskText::characters(text);
    auto blank = [](const std::string& character) { return AskText::isWhiteSpace(character); };
    auto first = std::find_if_not(characters.begin(), characters.end(), blank);
    auto last = std::find_if_not(characters.rbegin(), std::make_reverse_iterator(first), blank);
    std::string result;
    for (auto it = first; it != last.base(); ++it)
        result += *it;
    return result;
}

bool hasLength(const std::string& text, std::string_view facts)
{
    size_t count = AskText::characterCount(text);
    // The upper limit is the larger of 200 characters and twice the facts: facts of 80 characters
    // allow 200, facts of 150 allow 300.
    return count >= 12 && count <= std::max<size_t>(200, 2 * AskText::characterCount(facts));
}

bool usesBannedWord(const std::string& text)
{
    // The banned words are in lower case, so the text has to be lowered before the search.
    std::string lower = AskText::lowered(text);
    for (const std::string& word : banned()) {
        size_t found = lower.find(word);
        if (found != std::string::npos && AskText::standsAlone(lower, found, found + word.size()))
            return true;
    }
    return false;
}

bool numbersAreInFacts(const std::string& text, std::string_view facts)
{
    std::vector<std::string> known = numbers(facts);
    // Numbers are compared as written, not by value: "12.0" does not match "12". How often a
    // number occurs does not matter.
    for (const std::string& number : numbers(text))
        if (std::find(known.begin(), known.end(), number) == known.end())
            return false;
    return true;
}

std::string withoutPossessives(std::string word)
{
    for (std::string_view suffix : {std::string_view("'s"), std::string_view("\u2019s")}) {
        // The search resumes where the suffix was cut out, and removes it anywhere in the word,
        // with the straight or the curly apostrophe.
        for (size_t at = word.find(suffix); at != std::string::npos; at = word.find(suffix, at))
            word.erase(at, suffix.size());
    }
    return word;
}

bool isAName(const std::string& word, bool atSentenceStart)
{
    // An underscore marks a name even at the start of a sentence, where a capital letter proves
    // nothing. A lower-case word without an underscore is not treated as a name and goes
    // unchecked.
    if (word.find('_') != std::string::npos)
        return true;
    if (atSentenceStart || word == "I")
        return false;
    std::vector<std::string> characters = AskText::characters(word);
    return !characters.empty() && AskText::isUppercase(characters.front());
}

bool namesAreInFacts(const std::string& text, std::string_view facts)
{
    std::vector<std::string> known;
    for (const std::string& word : words(facts))
        known.push_back(AskText::lowered(word));
    auto isKnown = [&](const std::string& word) {
        return std::find(known.begin(), known.end(), word) != known.end();
    };
    bool atSentenceStart = true;
    for (std::string_view piece : pieces(text)) {
        std::string word = trimPunctuation(piece);
        if (AskText::characterCount(word) >= 2 && isAName(word, atSentenceStart)) {
            std::string lower = AskText::lowered(word);
            // The word is tried as it stands first, so a possessive that the facts also contain
            // matches directly; otherwise "safari's" is looked up as "safari".
            if (!isKnown(lower) && !isKnown(withoutPossessives(lower)))
                return false;
        }
        // This reads the untrimmed piece, because trimming has already taken the full stop off the
        // word. It is updated for skipped words too, or the next word would be judged by an older
        // piece.
        char last = piece.back();
        atSentenceStart = last == '.' || last == '?' || last == '!' || last == ':';
    }
    return true;
}

} // namespace

const std::vector<std::string>& banned()
{
    static const std::vector<std::string> words{"kill",  "boost",       "junk",     "threat",
                                                "virus", "malware",     "optimize", "optimise",
                                                "clean", "free up ram", "dangerous"};
    return words;
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    for (std::string_view piece : pieces(text)) {
        std::string word = trimPunctuation(piece);
        if (!word.empty())
            result.push_back(std::move(word));
    }
    return result;
}

std::vector<std::string> numbers(std::string_view text)
{
    std::vector<std::string> result;
    std::string current;
    auto finish = [&] {
        if (current.empty())
            return;
        // Dots and colons are collected while a number is open, so those that end a sentence must
        // come off here: "at 14:30." gives "14:30". A comma closes the number, so "1,200" gives
        // "1" and "200".
        std::string_view number = trimmedDotsAndColons(current);
        if (!number.empty())
            result.emplace_back(number);
        current.clear();
    };
    for (const std::string& character : AskText::characters(text)) {
        if (AskText::isNumber(character))
            current += character;
        else if ((character == "." || character == ":") && !current.empty())
            current += character;
        else
            finish();
    }
    // A number at the very end of the text has no character after it to close it.
    finish();
    return result;
}

bool accepts(std::string_view text, std::string_view facts)
{
    // Outer white space is removed first so that it cannot help a text reach the minimum length.
    std::string trimmed = trimmedWhiteSpace(text);
    return hasLength(trimmed, facts) && !usesBannedWord(trimmed) && numbersAreInFacts(trimmed, facts) &&
           namesAreInFacts(trimmed, facts);
}

} // namespace quorvel::AnswerValidator
