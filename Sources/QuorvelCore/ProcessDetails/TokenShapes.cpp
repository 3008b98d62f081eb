#include "QuorvelCore/ProcessDetails/TokenShapes.hpp"

#include <array>

namespace quorvel::TokenShapes {

namespace {

bool isAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isUpperOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isBase64URL(char c)
{
    return isAlphanumeric(c) || c == '_' || c == '-';
}

bool isBase64(char c)
{
    return isAlphanumeric(c) || c == '/' || c == '+' || c == '=';
}

// A token starts where no letter, digit or "_" comes before it, so "ghp_" inside a longer word is not one.
bool startsWord(std::string_view text, std::size_t at)
{
    return at == 0 || !(isAlphanumeric(text[at - 1]) || text[at - 1] == '_');
}

template <class Predicate> std::size_t runEnd(std::string_view text, std::size_t from, Predicate inRun)
{
    while (from < text.size() && inRun(text[from]))
        ++from;
    return from;
}

constexpr std::size_t awsKeyIDBody = 16;
constexpr std::size_t awsSecretLength = 40;

// A prefix, the characters of the body after it, and the fewest of them that make a token.
struct Shape {
    std::string_view prefix;
    bool (*body)(char);
    std::size_t minimumBody;
};

constexpr std::array<Shape, 12> shapes{{
    {"ghp_", isAlphanumeric, 20}, // GitHub: personal, OAuth, user, server and refresh tokens
    {"gho_", isAlphanumeric, 20},
    {"ghu_", isAlphanumeric, 20},
    {"ghs_", isAlphanumeric, 20},
    {"ghr_", isAlphanumeric, 20},
    {"github_pat_", [](char c) { return isAlphanumeric(c) || c == '_'; }, 20},
    {"glpat-", isBase64URL, 20},                                                  // GitLab
    {"hvs.", isBase64URL, 20},                                                    // Vault service,
    {"hvb.", isBase64URL, 20},                                                    // batch
    {"hvr.", isBase64URL, 20},                                                    // and recovery tokens
    {"xox", [](char c) { return isAlphanumeric(c) || c == '-'; }, 12},            // Slack: "xoxb-…"
    {"eyJ", isBase64URL, 8},                                                      // a JWT's header
}};

bool isSlackKind(char c)
{
    return c == 'a' || c == 'b' || c == 'p' || c == 'r' || c == 's' || c == 'o' || c == 'e';
}

// The end of a JWT whose header runs to `headerEnd`: ".eyJ<payload>.<signature>", or 0 when none follows;
// `lookedTo` is where the failed look stopped.
std::size_t jwtEnd(std::string_view text, std::size_t headerEnd, std::size_t& lookedTo)
{
    lookedTo = headerEnd;
    if (text.substr(headerEnd, 4) != ".eyJ")
        return 0;
    std::size_t payloadEnd = runEnd(text, headerEnd + 4, isBase64URL);
    lookedTo = payloadEnd;
    if (payloadEnd >= text.size() || text[payloadEnd] != '.')
        return 0;
    return runEnd(text, payloadEnd + 1, isBase64URL);
}

// The end of an AWS access key id ("AKIA" or "ASIA" and 16 capitals or digits) at `at`, or 0.
std::size_t awsKeyIDEnd(std::string_view text, std::size_t at)
{
    std::string_view prefix = text.substr(at, 4);
    if (prefix != "AKIA" && prefix != "ASIA")
        return 0;
    std::size_t end = runEnd(text, at + 4, isUpperOrDigit);
    if (end - at - 4 != awsKeyIDBody || (end < text.size() && isAlphanumeric(text[end])))
        return 0;
    return end;
}

// After a key id: the end of the secret key written right after it, or `keyEnd` when none is.
std::size_t withAwsSecret(std::string_view text, std::size_t keyEnd)
{
    std::size_t start = runEnd(text, keyEnd, [](char c) { return c == ':' || c == '=' || c == ',' || c == ' ' || c == '\t'; });
    if (start == keyEnd)
        return keyEnd;
    std::size_t end = runEnd(text, start, isBase64);
    return end - start == awsSecretLength ? end : keyEnd;
}

// Scanning state across one text: how far the last failed look for a JWT went. A header starting before
// that point runs to the same place and fails the same way, so it is not looked at again (a long
// "eyJ-eyJ-eyJ-…" would otherwise cost quadratic time).
struct Scan {
    std::size_t failedHeaderEnd = 0;
};

// The end of a token starting at `at`, or 0 when none does there. Every look that fails stops within a few
// characters, except a JWT header's, which Scan remembers.
std::size_t tokenEnd(std::string_view text, std::size_t at, Scan& scan)
{
    if (std::size_t keyEnd = awsKeyIDEnd(text, at))
        return withAwsSecret(text, keyEnd);
    for (const Shape& shape : shapes) {
        if (text.substr(at, shape.prefix.size()) != shape.prefix)
            continue;
        std::size_t bodyStart = at + shape.prefix.size();
        if (shape.prefix == "xox") {
            if (bodyStart + 1 >= text.size() || !isSlackKind(text[bodyStart]) || text[bodyStart + 1] != '-')
                return 0;
            bodyStart += 2;
        }
        if (shape.prefix == "eyJ") {
            if (at < scan.failedHeaderEnd)
                return 0;
            std::size_t headerEnd = runEnd(text, bodyStart, shape.body);
            std::size_t lookedTo = headerEnd;
            std::size_t end =
                headerEnd - bodyStart >= shape.minimumBody ? jwtEnd(text, headerEnd, lookedTo) : 0;
            if (end == 0)
                scan.failedHeaderEnd = lookedTo;
            return end;
        }
        std::size_t end = runEnd(text, bodyStart, shape.body);
        return end - bodyStart >= shape.minimumBody ? end : 0;
    }
    return 0;
}

} // namespace

std::string masked(const std::string& text, std::string_view hidden)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    Scan scan;
    while (i < text.size()) {
        if (!startsWord(text, i)) {
            ++i;
            continue;
        }
        std::size_t end = tokenEnd(text, i, scan);
        if (end == 0) {
            ++i;
            continue;
        }
        out.append(text, copied, i - copied);
        out.append(hidden);
        copied = end;
        i = end;
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

bool endsWithAwsKeyID(std::string_view text)
{
    if (text.size() < 4 + awsKeyIDBody)
        return false;
    std::size_t at = text.size() - 4 - awsKeyIDBody;
    return startsWord(text, at) && awsKeyIDEnd(text, at) == text.size();
}

bool isAwsSecretKey(std::string_view text)
{
    return text.size() == awsSecretLength && runEnd(text, 0, isBase64) == text.size();
}

} // namespace quorvel::TokenShapes
