#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"

#include "QuorvelCore/ProcessDetails/TokenShapes.hpp"
#include "QuorvelCore/ProcessDetails/ToolSecrets.hpp"
#include "QuorvelShared/TextParsing.hpp"
#include "QuorvelShared/VisibleText.hpp"

#include <algorithm>

namespace quorvel {

// Every rule below is one left-to-right pass over the argument with no backtracking, so an argument of any
// length (any user can start a process with a megabyte-long one) costs linear time and constant stack.

namespace {

using TextParsing::lowercased;

constexpr std::size_t longestName = 128; // longer runs are data, not option or variable names

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordCharacter(char c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '_';
}

bool isNameCharacter(char c)
{
    return isWordCharacter(c) || c == '-' || c == '.';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

std::vector<std::string> nameWords(const std::string& name)
{
    std::vector<std::string> parts;
    std::string word;
    for (char c : name) {
        if (c == '-' || c == '_' || c == '.') {
            if (!word.empty())
                parts.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        parts.push_back(word);
    return parts;
}

std::string_view withoutOptionPrefix(std::string_view argument)
{
    while (!argument.empty() && (argument.front() == '-' || argument.front() == '/'))
        argument.remove_prefix(1);
    return argument;
}

// "--db-password", "API_TOKEN", "/pass": an option or variable name, nothing else.
bool isPlainName(std::string_view text)
{
    text = withoutOptionPrefix(text);
    return !text.empty() && std::all_of(text.begin(), text.end(), isNameCharacter);
}

bool isOption(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

// "/password": a Windows-style option (one leading slash, no other), as tools ported from there take them.
bool isSlashOption(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '/' &&
           argument.find('/', 1) == std::string_view::npos && isAsciiLetter(argument[1]);
}

// "password" "key" ... as a whole word of the name, or a clear compound anywhere in it.
bool secretWords(const std::string& lower)
{
    static const char* const wholeWords[] = {
        "password", "passwd",      "pass",       "pwd",    "pw",         "secret",   "token",
        "apikey",   "key",         "auth",       "credential", "credentials", "passphrase",
        "cookie",   "privatekey",  "accesskey"};
    static const char* const compounds[] = {"password",    "passwd",      "secret",       "apikey",
                                            "passphrase",  "credential",  "privatekey",   "accesskey",
                                            "authtoken",   "accesstoken", "refreshtoken", "sessiontoken",
                                            "requirepass", "masterauth",  "storepass",    "keypass"};
    // Where a secret is read from, not the secret: "--password-file PATH", "--passphrase-fd 0",
    // "--password-stdin" (a switch), "--token-env NAME".
    static const char* const pointers[] = {"file", "path", "dir", "fd", "stdin", "env"};
    auto parts = nameWords(lower);
    if (parts.empty())
        return false;
    if (parts.front() == "no")
        return false; // "--no-password" switches something off; it carries no value
    for (const char* pointer : pointers)
        if (parts.back().ends_with(pointer))
            return false;
    for (const auto& part : parts)
        for (const char* word : wholeWords)
            if (part == word)
                return true;
    std::string joined;
    for (const auto& part : parts)
        joined += part;
    for (const char* compound : compounds)
        if (joined.find(compound) != std::string::npos)
            return true;
    return false;
}

// Header names whose value is a credential, beyond the ones secretWords already knows.
bool isSecretHeader(std::string_view name)
{
    static const char* const headers[] = {"authorization", "proxy-authorization", "set-cookie"};
    for (const char* header : headers)
        if (equalsIgnoringCase(name, header))
            return true;
    return false;
}

bool isSecretKey(std::string_view name)
{
    if (name.empty() || name.size() > longestName)
        return false;
    return isSecretHeader(name) || CommandLineMask::isSecretName(name);
}

// scheme://user:password@host → scheme://user:***@host. The password runs to the last "@" of the authority,
// so "user:p@ss@host" hides all of "p@ss".
std::string maskURLCredentials(const std::string& text)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t searchFrom = 0;
    while (true) {
        std::size_t marker = text.find("://", searchFrom);
        if (marker == std::string::npos)
            break;
        std::size_t authorityStart = marker + 3;
        searchFrom = authorityStart;
        // The scheme: a letter, then letters, digits, "+", "-", "." back to the last copied point.
        std::size_t schemeStart = marker;
        while (schemeStart > copied &&
               (isAsciiLetter(text[schemeStart - 1]) || isDigit(text[schemeStart - 1]) ||
                text[schemeStart - 1] == '+' || text[schemeStart - 1] == '-' || text[schemeStart - 1] == '.'))
            --schemeStart;
        while (schemeStart < marker && !isAsciiLetter(text[schemeStart]))
            ++schemeStart;
        if (schemeStart == marker)
            continue;
        std::size_t authorityEnd = authorityStart;
        std::size_t lastAt = std::string::npos;
        while (authorityEnd < text.size()) {
            char c = text[authorityEnd];
            if (c == '/' || c == '?' || c == '#' || isSpace(c))
                break;
            if (c == '@')
                lastAt = authorityEnd;
            ++authorityEnd;
        }
        searchFrom = authorityEnd;
        if (lastAt == std::string::npos)
            continue;
        std::size_t colon = text.find(':', authorityStart);
        if (colon == std::string::npos || colon >= lastAt)
            continue;
        out.append(text, copied, colon + 1 - copied);
        out.append(CommandLineMask::kHidden);
        copied = lastAt;
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

// The end of a value that follows "name=" inside a longer text: query parameters, "--env=NAME=value".
std::size_t endOfAssignedValue(const std::string& text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size()) {
        char c = text[end];
        if (c == '&' || c == '#' || c == ';' || c == ',' || c == '"' || c == '\'' || isSpace(c))
            break;
        ++end;
    }
    return end;
}

// The end of a value after `"name":` in JSON-like text: a quoted string (with its escapes) or a bare word.
std::size_t endOfJSONValue(const std::string& text, std::size_t start, bool& quoted)
{
    quoted = start < text.size() && text[start] == '"';
    if (quoted) {
        std::size_t end = start + 1;
        while (end < text.size() && text[end] != '"')
            end += text[end] == '\\' ? 2 : 1;
        return end < text.size() ? end + 1 : text.size();
    }
    std::size_t end = start;
    while (end < text.size() && text[end] != ',' && text[end] != '}' && !isSpace(text[end]))
        ++end;
    return end;
}

// Values after a secret name and a separator anywhere in the argument:
//   "Authorization: Bearer x", "PRIVATE-TOKEN: x", "--db-password:x"  → the rest of the argument;
//   "?token=x", "&access_token=x", "--env=SECRET_KEY=x"              → up to the next delimiter;
//   {"password":"x"}                                                  → the JSON value.
std::string maskNamedValues(const std::string& text)
{
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char separator = text[i];
        if (separator != ':' && separator != '=')
            continue;
        std::size_t nameEnd = i;
        while (nameEnd > copied && text[nameEnd - 1] == ' ')
            --nameEnd;
        bool jsonKey = nameEnd > copied && text[nameEnd - 1] == '"';
        if (jsonKey)
            --nameEnd;
        std::size_t nameStart = nameEnd;
        while (nameStart > copied && nameEnd - nameStart <= longestName && isNameCharacter(text[nameStart - 1]))
            --nameStart;
        if (jsonKey) {
            if (nameStart == copied || text[nameStart - 1] != '"')
                continue;
        } else if (nameStart > 0) {
            char before = text[nameStart - 1];
            bool delimited = isSpace(before) || before == '?' || before == '&' || before == ';' ||
                             before == ',' || before == '=' || before == '{' || before == '\'' || before == '"';
            if (!delimited)
                continue;
        }
        if (!isSecretKey(std::string_view(text).substr(nameStart, nameEnd - nameStart)))
            continue;
        std::size_t valueStart = i + 1;
        while (valueStart < text.size() && text[valueStart] == ' ')
            ++valueStart;
        std::size_t valueEnd = 0;
        bool quoted = false;
        if (jsonKey)
            valueEnd = endOfJSONValue(text, valueStart, quoted);
        else if (separator == '=')
            valueEnd = endOfAssignedValue(text, valueStart);
        else
            valueEnd = text.size();
        if (valueEnd == valueStart)
            continue;
        out.append(text, copied, valueStart - copied);
        if (quoted)
            out += '"';
        out.append(CommandLineMask::kHidden);
        if (quoted)
            out += '"';
        copied = valueEnd;
        i = valueEnd == 0 ? 0 : valueEnd - 1;
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

bool isCredentialCharacter(char c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '/' || c == '=' || c == '.' || c == '_' || c == '-';
}

// Credentials after an authentication scheme: "Bearer abc" → "Bearer ***". "Basic" and "token" are ordinary
// words too, so only a credential-shaped word of 12 or more characters after them is hidden.
std::string maskSchemeCredentials(const std::string& text)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isAsciiLetter(text[i]) || (i > 0 && isWordCharacter(text[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t wordEnd = i;
        while (wordEnd < text.size() && isWordCharacter(text[wordEnd]))
            ++wordEnd;
        std::string_view word = std::string_view(text).substr(i, wordEnd - i);
        bool bearer = equalsIgnoringCase(word, "bearer");
        bool other = equalsIgnoringCase(word, "basic") || equalsIgnoringCase(word, "token");
        std::size_t valueStart = wordEnd;
        while (valueStart < text.size() && isSpace(text[valueStart]))
            ++valueStart;
        if ((!bearer && !other) || valueStart == wordEnd || valueStart == text.size()) {
            i = wordEnd;
            continue;
        }
        std::size_t valueEnd = valueStart;
        if (bearer) {
            if (text[valueStart] == '*') {
                i = wordEnd;
                continue;
            }
            while (valueEnd < text.size() && !isSpace(text[valueEnd]))
                ++valueEnd;
        } else {
            while (valueEnd < text.size() && isCredentialCharacter(text[valueEnd]))
                ++valueEnd;
            if (valueEnd - valueStart < 12) {
                i = wordEnd;
                continue;
            }
        }
        out.append(text, copied, valueStart - copied);
        out.append(CommandLineMask::kHidden);
        copied = valueEnd;
        i = valueEnd;
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

// openssl's "pass:secret" password source (after -passin, -passout, -pass, -k).
std::string maskPasswordSource(const std::string& argument)
{
    if (argument.size() > 5 && equalsIgnoringCase(std::string_view(argument).substr(0, 5), "pass:"))
        return argument.substr(0, 5) + std::string(CommandLineMask::kHidden);
    return argument;
}

std::string maskInside(const std::string& argument)
{
    std::string text = maskSchemeCredentials(maskNamedValues(maskURLCredentials(maskPasswordSource(argument))));
    return TokenShapes::masked(text, CommandLineMask::kHidden);
}

// A process that rewrote its command line into one string ("worker --password=x") shows it all in its first
// argument: split that at white space so each word is masked as an argument of its own. (A program path with
// a blank in it is shown the same after the split.)
std::vector<std::string> splitRetitled(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().find(' ') == std::string::npos)
        return arguments;
    std::vector<std::string> words;
    const std::string& line = arguments.front();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ')
            ++end;
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    words.insert(words.end(), arguments.begin() + 1, arguments.end());
    return words;
}

} // namespace

bool CommandLineMask::isSecretName(std::string_view name)
{
    name = withoutOptionPrefix(name);
    if (name.empty() || name.size() > longestName)
        return false;
    return secretWords(lowercased(name));
}

std::vector<std::string> CommandLineMask::masked(const std::vector<std::string>& rawArguments)
{
    const std::vector<std::string> arguments = splitRetitled(rawArguments);
    const ToolSecrets tool(arguments);
    std::vector<std::string> out;
    out.reserve(arguments.size());
    // What the argument before said about this one: a secret (all of it, or after a separator), or nothing.
    bool secretNow = false;
    char separatorNow = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool secret = secretNow;
        const char separator = separatorNow;
        secretNow = false;
        separatorNow = 0;
        auto equals = argument.find('=');
        std::string shown;
        if (secret) {
            shown = separator ? ToolSecrets::maskedAfter(argument, separator) : std::string(kHidden);
        } else if (i == 0) {
            shown = maskInside(argument);
        } else if (tool.isSecretByPlace(i) ||
                   (TokenShapes::endsWithAwsKeyID(arguments[i - 1]) && TokenShapes::isAwsSecretKey(argument))) {
            shown = kHidden; // "htpasswd -b FILE USER PW"; an AWS key id, then its secret key
        } else if (auto option = tool.option(i)) {
            shown = option->shown;
            secretNow = option->nextIsSecret;
            separatorNow = option->nextSeparator;
        } else if (equals != std::string::npos && equals > 0 && isPlainName(argument.substr(0, equals)) &&
                   isSecretName(argument.substr(0, equals))) {
            // --password=abc, API_TOKEN=abc (a URL's "?access_token=x&page=2" is left to maskInside)
            shown = argument.substr(0, equals + 1) + std::string(kHidden);
        } else if ((isOption(argument) || isSlashOption(argument)) && equals == std::string::npos &&
                   argument.find(':') == std::string::npos && isSecretName(argument)) {
            // --password abc, /password abc: the value is the next argument.
            shown = argument;
            secretNow = true;
        } else {
            secretNow = equalsIgnoringCase(argument, "bearer");
            shown = maskInside(argument);
        }
        out.push_back(VisibleText::escaped(shown));
    }
    return out;
}

std::string CommandLineMask::maskedLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : masked(arguments)) {
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    return line;
}

} // namespace quorvel
