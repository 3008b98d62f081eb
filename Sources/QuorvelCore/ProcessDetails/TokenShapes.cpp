#include "QuorvelCore/ProcessDetails/TokenShapes.hpp"

#include <array>
#include <utility>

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

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isBase64URLOrDot(char c)
{
    return isBase64URL(c) || c == '.';
}

bool isAlphanumericOrUnderscore(char c)
{
    return isAlphanumeric(c) || c == '_';
}

// Prefixes and bodies as each vendor documents its keys. The bodies' least lengths keep ordinary words that
// happen to start the same ("sk-learn", "key-value") visible.
constexpr std::array<Shape, 44> shapes{{
    {"ghp_", isAlphanumeric, 20}, // GitHub: personal, OAuth, user, server and refresh tokens
    {"gho_", isAlphanumeric, 20},
    {"ghu_", isAlphanumeric, 20},
    {"ghs_", isAlphanumeric, 20},
    {"ghr_", isAlphanumeric, 20},
    {"github_pat_", isAlphanumericOrUnderscore, 20},
    {"glpat-", isBase64URL, 20}, // GitLab: personal, pipeline trigger, deploy, runner and OAuth tokens
    {"glptt-", isBase64URL, 20},
    {"gldt-", isBase64URL, 20},
    {"glrt-", isBase64URL, 20},
    {"gloas-", isBase64URL, 20},
    {"hvs.", isBase64URL, 20}, // Vault service,
    {"hvb.", isBase64URL, 20}, // batch
    {"hvr.", isBase64URL, 20}, // and recovery tokens
    {"xox", [](char c) { return isAlphanumeric(c) || c == '-'; }, 12}, // Slack: "xoxb-…"
    {"xapp-", [](char c) { return isAlphanumeric(c) || c == '-'; }, 20},
    {"eyJ", isBase64URL, 8},                 // a JWT's header
    {"sk-", isBase64URL, 32},                // OpenAI ("sk-proj-…") and Anthropic ("sk-ant-api03-…")
    {"sk_live_", isAlphanumeric, 20},        // Stripe secret,
    {"sk_test_", isAlphanumeric, 20},
    {"rk_live_", isAlphanumeric, 20},        // restricted
    {"rk_test_", isAlphanumeric, 20},
    {"whsec_", isAlphanumeric, 24},          // and webhook signing keys
    {"AIza", isBase64URL, 35},               // Google API keys,
    {"GOCSPX-", isBase64URL, 24},            // OAuth client secrets
    {"ya29.", isBase64URLOrDot, 20},         // and access tokens
    {"hf_", isAlphanumeric, 30},             // Hugging Face
    {"npm_", isAlphanumeric, 36},            // npm
    {"pypi-", isBase64URL, 50},              // PyPI
    {"dop_v1_", isHex, 64},                  // DigitalOcean personal, OAuth and refresh tokens
    {"doo_v1_", isHex, 64},
    {"dor_v1_", isHex, 64},
    {"SG.", isBase64URLOrDot, 60},           // SendGrid
    {"shpat_", isHex, 32},                   // Shopify
    {"shpss_", isHex, 32},
    {"glsa_", isAlphanumericOrUnderscore, 32}, // Grafana service accounts
    {"dapi", isHex, 32},                     // Databricks
    {"lin_api_", isAlphanumeric, 40},        // Linear
    {"dckr_pat_", isBase64URL, 24},          // Docker Hub
    {"sbp_", isHex, 40},                     // Supabase
    {"pul-", isHex, 40},                     // Pulumi
    {"ops_", isBase64URLOrDot, 40},          // 1Password service accounts
    {"AGE-SECRET-KEY-1", isUpperOrDigit, 50}, // age
    {"PMAK-", isBase64URL, 50},              // Postman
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

// A Telegram bot token: the bot's number, ":", 35 characters ("123456789:AAH…"), alone or in the API's
// "/bot<token>/" path.
std::size_t telegramEnd(std::string_view text, std::size_t at)
{
    std::size_t digits = at;
    while (digits < text.size() && digits - at <= 10 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits - at < 6 || digits - at > 10 || digits >= text.size() || text[digits] != ':')
        return 0;
    std::size_t end = runEnd(text, digits + 1, isBase64URL);
    return end - digits - 1 == 35 ? end : 0;
}

bool afterTelegramBot(std::string_view text, std::size_t at)
{
    return at >= 4 && text.substr(at - 4, 4) == "/bot";
}

// A PEM private key ("-----BEGIN RSA PRIVATE KEY-----…-----END RSA PRIVATE KEY-----") at `at`: the start and
// end of its body, which runs to the END line or the end of the text. {0, 0} when none starts there.
std::pair<std::size_t, std::size_t> privateKeyBody(std::string_view text, std::size_t at)
{
    constexpr std::string_view begin = "-----BEGIN ";
    constexpr std::size_t longestLabel = 64;
    if (text.substr(at, begin.size()) != begin)
        return {0, 0};
    std::size_t labelEnd = text.substr(at + begin.size(), longestLabel + 5).find("-----");
    if (labelEnd == std::string_view::npos)
        return {0, 0};
    std::string_view label = text.substr(at + begin.size(), labelEnd);
    if (!label.ends_with("PRIVATE KEY") && !label.ends_with("PRIVATE KEY BLOCK"))
        return {0, 0};
    std::size_t bodyStart = at + begin.size() + labelEnd + 5;
    std::size_t bodyEnd = text.find("-----END", bodyStart);
    return {bodyStart, bodyEnd == std::string_view::npos ? text.size() : bodyEnd};
}

// Webhook URLs whose last path part is the secret that lets anyone post ("hooks.slack.com/services/T…/B…/
// SECRET", "discord.com/api/webhooks/ID/SECRET"): where the secret part starts and ends, or {0, 0}.
std::pair<std::size_t, std::size_t> webhookSecret(std::string_view text, std::size_t at)
{
    for (std::string_view prefix : {"hooks.slack.com/services/", "discord.com/api/webhooks/",
                                    "discordapp.com/api/webhooks/"}) {
        if (text.substr(at, prefix.size()) != prefix)
            continue;
        std::size_t pathEnd = at + prefix.size();
        while (pathEnd < text.size() && (isBase64URL(text[pathEnd]) || text[pathEnd] == '/'))
            ++pathEnd;
        std::size_t lastSlash = text.rfind('/', pathEnd - 1);
        if (lastSlash + 1 < pathEnd && lastSlash >= at + prefix.size())
            return {lastSlash + 1, pathEnd};
        return {0, 0};
    }
    return {0, 0};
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
    if (text[at] >= '0' && text[at] <= '9')
        return telegramEnd(text, at);
    if (std::size_t keyEnd = awsKeyIDEnd(text, at))
        return withAwsSecret(text, keyEnd);
    for (const Shape& shape : shapes) {
        if (text[at] != shape.prefix.front() || text.substr(at, shape.prefix.size()) != shape.prefix)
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
        // Most characters start neither a key block ("-----BEGIN") nor a webhook host ("hooks.", "discord").
        auto [secretStart, secretEnd] = text[i] == '-'                     ? privateKeyBody(text, i)
                                        : text[i] == 'h' || text[i] == 'd' ? webhookSecret(text, i)
                                                                           : std::pair<std::size_t, std::size_t>{0, 0};
        if (secretEnd > secretStart) {
            out.append(text, copied, secretStart - copied);
            out.append(hidden);
            copied = secretEnd;
            i = secretEnd;
            continue;
        }
        if (!startsWord(text, i) && !afterTelegramBot(text, i)) {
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
