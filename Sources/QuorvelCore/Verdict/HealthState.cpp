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
    return tr("All good");
}

} // namespace quorvel
