#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"

#include "QuorvelCore/ProcessDetails/CommandWrappers.hpp"
#include "QuorvelCore/ProcessDetails/SecretNames.hpp"
#include "QuorvelCore/ProcessDetails/ShellWords.hpp"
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

// Header names whose value is a credential, beyond the secret names SecretNames knows.
bool isSecretHeader(std::string_view name)
{
    static const char* const headers[] = {"authorization", "proxy-authorization", "set-cookie"};
    for (const char* header : headers)
        if (equalsIgnoringCase(name, header))
            return true;
    return false;
}

// Query parameters that sign a URL: whoever holds the URL holds the access ("X-Amz-Signature=",
// "X-Goog-Signature=", Azure's "sig=", CloudFront's "Signature=").
bool isSignatureParameter(std::string_view name)
{
    std::string lower = lowercased(name);
    return lower == "sig" || lower == "signature" || lower.ends_with("-signature");
}

bool isSecretKey(std::string_view name, bool queryParameter)
{
    if (name.empty() || name.size() > longestName)
        return false;
    return isSecretHeader(name) || CommandLineMask::isSecretName(name) ||
           (queryParameter && isSignatureParameter(name));
}

// A URL's user that is a token rather than a name ("https://3f9a…@git.example.com"): long, and letters
// mixed with digits, as no login name is.
bool isTokenLikeUser(std::string_view user)
{
    if (user.size() < 20 || user.size() > 512)
        return false;
    bool letters = false;
    bool digits = false;
    for (char c : user) {
        if (!(isWordCharacter(c) || c == '-' || c == '.'))
            return false;
        letters = letters || isAsciiLetter(c);
        digits = digits || isDigit(c);
    }
    return letters && digits;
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
        if (colon == std::string::npos || colon >= lastAt) {
            if (!isTokenLikeUser(std::string_view(text).substr(authorityStart, lastAt - authorityStart)))
                continue;
            colon = authorityStart - 1; // "https://TOKEN@host": the user is the credential
        }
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
            // ":" as in npm's "//registry.example.com/:_authToken=T".
            bool delimited = isSpace(before) || before == '?' || before == '&' || before == ';' ||
                             before == ',' || before == '=' || before == '{' || before == '\'' || before == '"' ||
                             before == ':';
            if (!delimited)
                continue;
        }
        bool queryParameter = separator == '=' && nameStart > 0 &&
                              (text[nameStart - 1] == '?' || text[nameStart - 1] == '&');
        if (!isSecretKey(std::string_view(text).substr(nameStart, nameEnd - nameStart), queryParameter))
            continue;
        std::size_t valueStart = i + 1;
        while (valueStart < text.size() && text[valueStart] == ' ')
            ++valueStart;
        std::size_t valueEnd = 0;
        bool quoted = false;
        if (jsonKey || (separator == '=' && valueStart < text.size() && text[valueStart] == '"'))
            valueEnd = endOfJSONValue(text, valueStart, quoted); // also password="x" inside a longer text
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

// How deep wrappers and command strings are followed ("sudo timeout 5 sh -c 'env X=1 bash -c …'"); deeper
// than any real command line, and it bounds the work on a crafted one.
constexpr int maxDepth = 8;

std::vector<std::string> maskArguments(const std::vector<std::string>& arguments, int depth);

// A word as the shell would read it back: written bare when it can be, else quoted.
std::string shellQuoted(const std::string& word)
{
    bool bare = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return isWordCharacter(c) || std::string_view("/._-:=@%+,*").find(c) != std::string_view::npos;
    });
    if (bare)
        return word;
    if (word.find('\'') == std::string::npos)
        return "'" + word + "'";
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Whether the command in `words`, or the one a wrapper in front of it runs, reads a password on its standard
// input; the separator as ToolSecrets::stdinSecret gives it.
std::optional<char> stdinSecretOf(const std::vector<std::string>& words)
{
    std::size_t program = 0;
    for (int hop = 0; hop < maxDepth && program < words.size(); ++hop) {
        auto wrapped = CommandWrappers::wrappedCommand(words, program, words.size());
        bool runsCommand = wrapped && wrapped->kind == CommandWrappers::Wrapped::Kind::command;
        if (auto separator = ToolSecrets::stdinSecret(words, program, runsCommand ? wrapped->index : words.size()))
            return separator;
        if (!runsCommand)
            break;
        program = wrapped->index;
    }
    return std::nullopt;
}

// "echo 'ann:PW' | chpasswd", "printf '%s' PW | docker login --password-stdin": what echo or printf writes
// into a command that reads a password is the password.
void maskEchoedSecret(const std::vector<std::string>& words, char separator, std::vector<std::string>& shown)
{
    if (words.empty())
        return;
    std::string_view program = TextParsing::lastComponent(words.front());
    if (program != "echo" && program != "printf")
        return;
    // printf's first argument is its format, and the text itself when it is the only one.
    std::size_t first = program == "printf" && words.size() > 2 ? 2 : 1;
    for (std::size_t k = first; k < words.size(); ++k) {
        if (program == "echo" && isOption(words[k]))
            continue;
        shown[k] = separator ? ToolSecrets::maskedAfter(words[k], separator) : std::string(CommandLineMask::kHidden);
    }
}

// A shell command string with each of its commands masked as the program that runs it sees its words; a
// word that changed is written back in its place, the rest of the string stays as written.
std::string maskShellString(const std::string& text, int depth)
{
    struct Replacement {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };
    std::vector<Replacement> replacements;
    const auto split = ShellWords::split(text);
    std::optional<char> pipedSecret; // what the command before this one sends it on standard input
    for (std::size_t c = split.commands.size(); c-- > 0;) {
        const auto& command = split.commands[c];
        std::vector<std::string> words;
        words.reserve(command.words.size());
        for (const auto& word : command.words)
            words.push_back(word.text);
        auto shown = maskArguments(words, depth);
        if (command.pipesIntoNext && pipedSecret)
            maskEchoedSecret(words, *pipedSecret, shown);
        pipedSecret = stdinSecretOf(words);
        for (std::size_t k = 0; k < words.size(); ++k)
            if (shown[k] != words[k])
                replacements.push_back({command.words[k].begin, command.words[k].end, shellQuoted(shown[k])});
        for (const auto& other : command.others)
            if (auto masked = maskInside(other.text); masked != other.text)
                replacements.push_back({other.begin, other.end, masked}); // a comment reads as written
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t copied = 0;
    for (const auto& replacement : replacements) {
        if (replacement.begin < copied)
            continue;
        out.append(text, copied, replacement.begin - copied);
        out += replacement.text;
        copied = replacement.end;
    }
    out.append(text, copied, split.readTo - copied);
    // What lies past the word bound is not split; it still gets the rules that need no command.
    if (split.readTo < text.size())
        out += maskInside(text.substr(split.readTo));
    return out;
}

// An argument that is itself a command line for another program to run ("rsync -e 'sshpass -p PW ssh'",
// "watch 'redis-cli -a PW info'"): its first word is a tool with rules of its own or a wrapper.
bool isNestedCommand(const std::string& argument)
{
    if (argument.find(' ') == std::string::npos)
        return false;
    auto commands = ShellWords::split(argument).commands;
    if (commands.empty() || commands.front().words.size() < 2)
        return false;
    std::vector<std::string> words;
    for (const auto& word : commands.front().words)
        words.push_back(word.text);
    const ToolSecrets tool(words, 0, words.size());
    return tool.hasRules() || CommandWrappers::wrappedCommand(words, 0, words.size()).has_value();
}

// One command's own arguments, from its program at `begin` up to `end`, each masked by the command's tool
// rules, by option names and by the shapes secrets have; `skip` is left for the caller.
void maskCommandArguments(const std::vector<std::string>& arguments, std::size_t begin, std::size_t end,
                          std::size_t skip, int depth, std::vector<std::string>& shown)
{
    const ToolSecrets tool(arguments, begin, end);
    const bool namesCount = !tool.optionNamesAreNotSecrets();
    // What the argument before said about this one: a secret (all of it, or after a separator), or nothing.
    bool secretNow = false;
    char separatorNow = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const std::string& argument = arguments[i];
        const bool secret = secretNow;
        const char separator = separatorNow;
        secretNow = false;
        separatorNow = 0;
        if (i == skip)
            continue;
        auto equals = argument.find('=');
        if (secret) {
            shown[i] = separator ? ToolSecrets::maskedAfter(argument, separator) : std::string(CommandLineMask::kHidden);
        } else if (i == begin) {
            shown[i] = maskInside(argument);
        } else if (auto byPlace = tool.shownByPlace(i)) {
            shown[i] = *byPlace; // "htpasswd -b FILE USER PW", "sqlplus user/PW@db"
        } else if (TokenShapes::endsWithAwsKeyID(arguments[i - 1]) && TokenShapes::isAwsSecretKey(argument)) {
            shown[i] = CommandLineMask::kHidden; // an AWS key id, then its secret key
        } else if (auto option = tool.option(i)) {
            shown[i] = option->shown;
            secretNow = option->nextIsSecret;
            separatorNow = option->nextSeparator;
        } else if (namesCount && equals != std::string::npos && equals > 0 &&
                   isPlainName(argument.substr(0, equals)) && CommandLineMask::isSecretName(argument.substr(0, equals))) {
            // --password=abc, API_TOKEN=abc (a URL's "?access_token=x&page=2" is left to maskInside); a
            // file's path is where the secret is kept, not the secret ("--auth-user-pass=/etc/vpn/creds")
            bool path = SecretNames::isFilePath(std::string_view(argument).substr(equals + 1));
            shown[i] = path ? argument : argument.substr(0, equals + 1) + std::string(CommandLineMask::kHidden);
        } else if (namesCount && (isOption(argument) || (tool.takesSlashOptions() && isSlashOption(argument))) &&
                   equals == std::string::npos && argument.find(':') == std::string::npos &&
                   CommandLineMask::isSecretName(argument)) {
            // --password abc, /password abc: the value is the next argument, unless it names a file.
            shown[i] = argument;
            secretNow = i + 1 < end && !SecretNames::isFilePath(arguments[i + 1]);
        } else if (depth < maxDepth && isNestedCommand(argument)) {
            shown[i] = maskShellString(argument, depth + 1);
        } else if (depth < maxDepth && equals != std::string::npos && equals > 0 &&
                   isPlainName(argument.substr(0, equals)) && isNestedCommand(argument.substr(equals + 1))) {
            // "--rsh=sshpass -p PW ssh", "core.sshCommand=sshpass -p PW ssh"
            shown[i] = argument.substr(0, equals + 1) + maskShellString(argument.substr(equals + 1), depth + 1);
        } else {
            // "Bearer TOKEN" as two arguments; "notify-send Bearer 'of news'" is a sentence, not a token.
            secretNow = equalsIgnoringCase(argument, "bearer") && i + 1 < end &&
                        std::none_of(arguments[i + 1].begin(), arguments[i + 1].end(), isSpace);
            shown[i] = maskInside(argument);
        }
    }
}

// The arguments masked command by command: a wrapper's own options by its rules, then the command it runs by
// that command's, for as many wrappers as stand in front ("sudo -u app timeout 30 mysql -pPW").
std::vector<std::string> maskArguments(const std::vector<std::string>& arguments, int depth)
{
    std::vector<std::string> shown(arguments.size());
    std::size_t program = 0;
    // "PGPASSWORD=x psql": a shell command's leading assignments are its environment.
    while (program < arguments.size() && arguments[program].find('=') != std::string::npos &&
           isPlainName(arguments[program].substr(0, arguments[program].find('='))) &&
           !isOption(arguments[program]))
        ++program;
    if (program > 0)
        maskCommandArguments(arguments, 0, program, program, depth, shown);
    while (program < arguments.size()) {
        auto wrapped = depth < maxDepth ? CommandWrappers::wrappedCommand(arguments, program, arguments.size())
                                        : std::nullopt;
        if (!wrapped) {
            maskCommandArguments(arguments, program, arguments.size(), arguments.size(), depth, shown);
            break;
        }
        if (wrapped->kind == CommandWrappers::Wrapped::Kind::shellString) {
            maskCommandArguments(arguments, program, arguments.size(), wrapped->index, depth, shown);
            shown[wrapped->index] = maskShellString(arguments[wrapped->index], depth + 1);
            break;
        }
        maskCommandArguments(arguments, program, wrapped->index, arguments.size(), depth, shown);
        program = wrapped->index;
        ++depth;
    }
    return shown;
}

} // namespace

bool CommandLineMask::isSecretName(std::string_view name)
{
    return SecretNames::isSecretName(name);
}

std::vector<std::string> CommandLineMask::masked(const std::vector<std::string>& rawArguments)
{
    auto shown = maskArguments(splitRetitled(rawArguments), 0);
    for (auto& argument : shown)
        argument = VisibleText::escaped(argument);
    return shown;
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
