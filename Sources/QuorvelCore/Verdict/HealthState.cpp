/*
 * Turns a health state into its localized words, and to and from its raw JSON integer.
 */
#include "QuorvelCore/Verdict/HealthState.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

std::string word(HealthState state)
{
    switch (state) {
    case HealthState::allGood:
        return tr("All good");
    case HealthState::needsLook:
        return tr("Needs a look");
    case HealthState::actNow:
        return tr("Act now");
    }
    // Reached only by a value outside the enumerators, such as one cast from 7.
    return tr("All good");
}

json::Value toJson(HealthState state)
{
    return static_cast<int>(state);
}

std::optional<HealthState> healthStateFromJson(const json::Value& value)
{
    auto raw = json::asInteger<long long>(value);
    return raw ? healthStateFromRaw(*raw) : std::nullopt;
}

} // namespace quorvel
