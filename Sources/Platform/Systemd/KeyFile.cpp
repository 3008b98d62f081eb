/*
 * Turns group-and-key text into a flat list of entries and answers lookups by scanning it. Parsing
 * tags each entry with the group it was found under, so a group that appears twice in the text
 * reads as one. Lookups compare names exactly and take entries in file order, which makes the
 * first of several equal keys win. Command-line splitting stands apart and works on a value that a
 * caller has already fetched.
 */
#include "Platform/Systemd/KeyFile.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

namespace quorvel {

namespace {

// Carriage returns are trimmed too, so files with CRLF line ends parse the same; the newline
// itself is already gone when a line gets here.
std::string_view trimmed(std::string_view text)
{
    return TextParsing::trimmed(text, " \t\r");
}

} // namespace

KeyFile KeyFile::parse(std::string_view text)
{
    KeyFile file;
    std::string group;
    size_t start = 0;
    // The test is "<=" so that a last line without a newline is still read. Text ending in a
    // newline yields one more, empty line, which is skipped; size + 1 is the value that ends the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            trimmed(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // A lone "[" fails the second test, so size - 2 cannot wrap around.
        if (line.front() == '[' && line.back() == ']') {
            group = std::string(line.substr(1, line.size() - 2));
            file.groups_.push_back(group);
            continue;
        }
        auto equals = line.find('=');
        // Keys ahead of the first header belong to no group and are dropped.
        if (equals == std::string_view::npos || group.empty())
            continue;
        // Only the first "=" separates: "Exec=env A=1 run" gives the key "Exec" and the value "env
        // A=1 run".
        file.entries_.push_back({group, std::string(trimmed(line.substr(0, equals))),
                                 std::string(trimmed(line.substr(equals + 1)))});
    }
    return file;
}

std::optional<KeyFile> KeyFile::load(const std::string& path)
{
    // Unit and desktop files are small; only the first megabyte of a larger one is read.
    std::optional<std::string> text = sysfile::read(path, 1u << 20);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

// A key written with nothing after "=" comes back as an empty string, not as absent; callers that
// treat both alike must test for it.
std::optional<std::string> KeyFile::value(std::string_view group, std::string_view key) const
{
    for (const auto& entry : entries_)
        if (entry.group == group && entry.key == key)
            return entry.value;
    return std::nullopt;
}

std::vector<std::string> KeyFile::values(std::string_view group, std::string_view key) const
{
    std::vector<std::string> found;
    for (const auto& entry : entries_)
        if (entry.group == group && entry.key == key)
            found.push_back(entry.value);
    return found;
}

bool KeyFile::hasGroup(std::string_view group) const
{
    for (const auto& name : groups_)
        if (name == group)
            return true;
    return false;
}

std::optional<std::string> KeyFile::localized(std::string_view group, std::string_view key,
                                             std::string_view locale) const
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part in the match.
    std::string_view modifier;
    if (auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    // The modifier has to be cut off before this, since it follows the encoding.
    // "de_AT.UTF-8@euro" ends up as language "de", country "AT" and modifier "euro"; without a dot
    // the whole text stays.
    locale = locale.substr(0, locale.find('.'));
    std::string_view country;
    std::string_view language = locale;
    if (auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        language = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    std::vector<std::string> forms;
    if (!language.empty() && language != "C" && language != "POSIX") {
        const std::string lang(language);
        const std::string withCountry = country.empty() ? std::string() : lang + "_" + std::string(country);
        const std::string withModifier = modifier.empty() ? std::string() : "@" + std::string(modifier);
        if (!withCountry.empty() && !withModifier.empty())
            forms.push_back(withCountry + withModifier);
        if (!withCountry.empty())
            forms.push_back(withCountry);
        if (!withModifier.empty())
            forms.push_back(lang + withModifier);
        forms.push_back(lang);
    }
    for (const std::string& form : forms)
        if (auto found = value(group, std::string(key) + "[" + form + "]"))
            return found;
    return value(group, key);
}

std::optional<bool> KeyFile::boolean(std::string_view group, std::string_view key) const
{
    auto text = value(group, key);
    // An absent optional equals neither text, so a missing key and a value such as "True" both end
    // as absent.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's text so that a quoted empty argument counts: a "" b gives three
    // words, the middle one empty.
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside single quotes a backslash is an ordinary character, and so is one at the very end
        // of the line, where nothing follows to escape.
        if (c == '\\' && i + 1 < line.size() && quote != '\'') {
            word += line[++i];
            inWord = true;
        } else if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is cleared before the next word
            // starts.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no separator after it; an unclosed quote also ends here, with the rest of
    // the line in one word.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace quorvel
