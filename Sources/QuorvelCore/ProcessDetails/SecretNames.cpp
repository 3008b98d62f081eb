#include "QuorvelCore/ProcessDetails/SecretNames.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace quorvel::SecretNames {

namespace {

constexpr std::size_t longestName = 128; // longer runs are data, not option or variable names

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lowered(char c)
{
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// "--keyStore.password" → key store password; "X-Amz-Signature" → x amz signature; "API_KEY" → api key.
std::vector<std::string> nameWords(std::string_view name)
{
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '-' || c == '_' || c == '.' || c == '/' || c == ':') {
            if (!words.back().empty())
                words.emplace_back();
            continue;
        }
        if (isUpper(c) && i > 0 && isLower(name[i - 1]) && !words.back().empty())
            words.emplace_back();
        words.back() += lowered(c);
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

// Words that name a secret on their own.
constexpr std::array<std::string_view, 22> secretWords = {
    "password", "passwd", "pass",     "pwd",    "pw",         "passphrase", "secret", "secrets",
    "token",    "apikey", "auth",     "bearer", "credential", "credentials", "creds", "cookie",
    "privatekey", "accesskey", "secretkey", "psk", "community", "jwt"};

// Secrets written as one word with something before them: "requirepass", "srcstorepass", "masterauth".
constexpr std::array<std::string_view, 18> secretEndings = {
    "password", "passwd", "passphrase", "secret", "apikey", "credential", "privatekey", "accesskey",
    "secretkey", "authtoken", "accesstoken", "refreshtoken", "sessiontoken", "apitoken", "requirepass",
    "masterauth", "storepass", "keypass"};

// "key" alone is a sort key, a map key, a key's id or file as often as a secret: it names one only after a
// word that says what kind ("api-key", "secret_key", "ACCESS_KEY"), or alone as a whole name ("--key").
constexpr std::array<std::string_view, 26> secretKeyKinds = {
    "api",     "access",  "secret", "private",  "master", "encryption", "decryption", "license", "app",
    "account", "storage", "shared", "service",  "admin",  "auth",       "session",    "signing", "hmac",
    "sas",     "subscription", "cluster", "join", "bootstrap", "webhook", "client", "crypt"};

// Words after the secret's that say the value is something else: where it is kept, how it is used, a
// property of it.
constexpr std::array<std::string_view, 54> somethingElse = {
    "file",   "files",  "path",     "dir",       "directory", "fd",      "stdin",   "env",     "id",
    "ids",    "name",   "names",    "type",      "types",     "size",    "bits",    "length",  "len",
    "limit",  "limits", "timeout",  "ttl",       "expiry",    "expires", "expiration", "lifetime", "age",
    "count",  "method", "methods",  "mode",      "url",       "uri",     "endpoint", "host",    "server",
    "port",   "header", "format",   "algorithm", "cmd",       "command", "helper",  "prompt",  "hint",
    "policy", "required", "authentication", "level", "store", "user",    "username", "email",  "interval"};

// Where a secret is read from when written as one word: "--passfile", "--keyfile", "--passwordfd".
constexpr std::array<std::string_view, 6> pointerEndings = {"file", "path", "dir", "fd", "stdin", "env"};

template <std::size_t N> bool holds(const std::array<std::string_view, N>& words, std::string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

template <std::size_t N> bool endsWithAny(const std::array<std::string_view, N>& endings, std::string_view word)
{
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view e) { return word.ends_with(e); });
}

bool namesSecret(const std::vector<std::string>& words, std::size_t at, bool environmentName)
{
    const std::string& word = words[at];
    if (holds(secretWords, word) || endsWithAny(secretEndings, word))
        return true;
    if (word != "key")
        return false;
    // An environment variable's "…_KEY" is its secret ("STRIPE_KEY"); an option's needs a kind before it.
    return words.size() == 1 || environmentName || (at > 0 && holds(secretKeyKinds, words[at - 1]));
}

} // namespace

bool isSecretName(std::string_view name)
{
    while (!name.empty() && (name.front() == '-' || name.front() == '/'))
        name.remove_prefix(1);
    if (name.size() < 2 || name.size() > longestName)
        return false;
    bool environmentName = std::none_of(name.begin(), name.end(), isLower);
    auto words = nameWords(name);
    if (words.empty() || words.front() == "no")
        return false; // "--no-password" switches something off; it carries no value
    std::size_t last = words.size();
    for (std::size_t i = words.size(); i-- > 0;)
        if (namesSecret(words, i, environmentName)) {
            last = i;
            break;
        }
    if (last == words.size() || endsWithAny(pointerEndings, words[last]))
        return false;
    if (last > 0 && (words[last - 1] == "public" || words[last - 1] == "pub"))
        return false; // "--public-key": the one meant to be shown
    return std::none_of(words.begin() + std::ptrdiff_t(last) + 1, words.end(),
                        [](const std::string& word) { return holds(somethingElse, word); });
}

bool isFilePath(std::string_view value)
{
    static constexpr std::array<std::string_view, 24> extensions = {
        ".pem",  ".key",  ".crt",    ".cer",  ".der", ".p12",  ".pfx",  ".jks",  ".json", ".txt", ".pub", ".asc",
        ".gpg", ".conf", ".cfg", ".ini", ".yaml", ".yml", ".secret", ".pass", ".cred", ".creds", ".ovpn", ".kdbx"};
    if (value.empty() || value.size() > 4096)
        return false;
    bool pathCharacters = std::all_of(value.begin(), value.end(), [](char c) {
        return isLower(c) || isUpper(c) || isDigit(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~' ||
               c == '@';
    });
    if (!pathCharacters)
        return false;
    bool rooted = value.starts_with("/") || value.starts_with("./") || value.starts_with("../") ||
                  value.starts_with("~/");
    // A rooted path has a name after its last slash; 40 characters with no dot in the name could be an AWS
    // secret key that starts with "/".
    std::string_view lastName = value.substr(value.rfind('/') + 1);
    if (rooted && !lastName.empty() && (value.size() != 40 || lastName.find('.') != std::string_view::npos))
        return true;
    std::string_view extension = value.substr(std::min(value.size(), value.rfind('.')));
    return value.find('.') != 0 && holds(extensions, extension);
}

} // namespace quorvel::SecretNames
