/*
 * Builds signing facts from a JSON object, all or nothing: an absent key keeps the member's
 * default, and the first present key that cannot be read as its type ends the parse with no facts.
 */
#include "Platform/Trust/SigningFacts.hpp"

namespace quorvel {

namespace {

// Reads an optional text member; false when it is present with another type.
bool optionalText(const json::Value& object, const char* key, std::optional<std::string>& out)
{
    // A null counts as absent here: out keeps its value and the parse goes on.
    if (!json::has(object, key) || json::isNull(object, key))
        return true;
    out = json::string(object, key);
    return out.has_value();
}

} // namespace

std::optional<SigningFacts> SigningFacts::fromJson(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    SigningFacts facts;
    if (!optionalText(value, "identifier", facts.identifier) ||
        !optionalText(value, "unique", facts.uniqueHash) || !optionalText(value, "teamID", facts.teamID) ||
        !optionalText(value, "leafSubject", facts.leafSubject))
        return std::nullopt;
    // The bits arrive combined in one number: 65538 is 0x10002, hardened runtime and ad hoc
    // together.
    if (json::has(value, "flags")) {
        auto flags = json::integer<std::uint32_t>(value, "flags");
        if (!flags)
            return std::nullopt;
        facts.flags = *flags;
    }
    if (json::has(value, "sandboxed")) {
        auto sandboxed = json::boolean(value, "sandboxed");
        if (!sandboxed)
            return std::nullopt;
        facts.sandboxed = *sandboxed;
    }
    if (const json::Value* satisfies = json::member(value, "satisfies")) {
        if (!satisfies->is_array())
            return std::nullopt;
        // An empty array adds nothing. One entry that is not text drops the whole result,
        // including entries already added.
        for (const json::Value& requirement : *satisfies) {
            auto text = json::asString(requirement);
            if (!text)
                return std::nullopt;
            facts.satisfiedRequirements.push_back(*text);
        }
    }
    return facts;
}

} // namespace quorvel
