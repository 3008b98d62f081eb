#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <regex>

namespace quorvel {

namespace {

using TextParsing::lowercased;

std::vector<std::string> words(const std::string& name)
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

std::string_view withoutDashes(std::string_view argument)
{
    while (!argument.empty() && argument.front() == '-')
        argument.remove_prefix(1);
    return argument;
}

bool isOption(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

// "password" "key" ... as a whole word of the name, or a clear compound anywhere in it.
bool secretWords(const std::string& lower)
{
    static const char* const wholeWords[] = {
        "password", "passwd",     "pass",        "pwd",        "secret", "token",      "apikey",   "key",
        "auth",     "credential", "credentials", "passphrase", "cookie", "privatekey", "accesskey"};
    static const char* const compounds[] = {"password",   "passwd",      "secret",       "apikey",
                                            "passphrase", "credential",  "privatekey",   "accesskey",
                                            "authtoken",  "accesstoken", "refreshtoken", "sessiontoken"};
    auto parts = words(lower);
    if (!parts.empty() && parts.front() == "no")
        return false; // "--no-password" switches something off; it carries no value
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

std::string maskInside(std::string argument)
{
    // Credentials in URLs: scheme://user:password@host → scheme://user:***@host.
    static const std::regex url(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^/\s:@]*):[^/\s@]+@)");
    argument = std::regex_replace(argument, url, "$1:***@");
    // Header values of secret headers: "Authorization: Bearer abc" → "Authorization: ***".
    static const std::regex header(
        R"(((?:proxy-)?authorization|x-api-key|api-key|x-auth-token|cookie)(\s*:\s*)\S.*)",
        std::regex::icase);
    argument = std::regex_replace(argument, header, "$1$2***");
    // Credentials after an authentication scheme anywhere else: "Bearer abc" → "Bearer ***". "Basic" and
    // "token" are ordinary words too, so only a credential-shaped word after them is hidden.
    static const std::regex bearer(R"(\b(bearer)(\s+)[^\s*][^\s]*)", std::regex::icase);
    static const std::regex other(R"(\b(basic|token)(\s+)[A-Za-z0-9+/=._\-]{12,})", std::regex::icase);
    argument = std::regex_replace(argument, bearer, "$1$2***");
    return std::regex_replace(argument, other, "$1$2***");
}

bool isMySQLFamily(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    const std::string& program = arguments.front();
    std::string name =
        program.substr(program.find_last_of('/') == std::string::npos ? 0 : program.find_last_of('/') + 1);
    return name.rfind("mysql", 0) == 0 || name.rfind("mariadb", 0) == 0;
}

} // namespace

bool CommandLineMask::isSecretName(std::string_view name)
{
    return secretWords(lowercased(withoutDashes(name)));
}

std::vector<std::string> CommandLineMask::masked(const std::vector<std::string>& arguments)
{
    std::vector<std::string> out;
    out.reserve(arguments.size());
    const bool mysql = isMySQLFamily(arguments);
    bool hideNext = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (hideNext) {
            hideNext = false;
            out.emplace_back(kHidden);
            continue;
        }
        auto equals = argument.find('=');
        if (i > 0 && equals != std::string::npos && equals > 0 && isSecretName(argument.substr(0, equals))) {
            // --password=abc, API_TOKEN=abc
            out.push_back(argument.substr(0, equals + 1) + std::string(kHidden));
            continue;
        }
        if (i > 0 && isOption(argument) && equals == std::string::npos && isSecretName(argument)) {
            // --password abc: the value is the next argument.
            hideNext = true;
            out.push_back(argument);
            continue;
        }
        if (i > 0 && mysql && argument.size() > 2 && argument.rfind("-p", 0) == 0 && argument[2] != '-') {
            out.push_back("-p" + std::string(kHidden)); // mysql -pSECRET
            continue;
        }
        std::string lower = lowercased(argument);
        if (lower == "bearer")
            hideNext = true;
        out.push_back(maskInside(argument));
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
