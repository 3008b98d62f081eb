/*
 * Resolves a user id by trying the app's own id, then the cache, then the lookup function.
 */
#include "QuorvelApp/Screens/Apps/UserNames.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"

#include <unistd.h>

namespace quorvel {

UserNames& UserNames::shared()
{
    static UserNames names(static_cast<std::uint32_t>(getuid()), &ProcessDetails::userNameOf);
    return names;
}

UserNames::UserNames(std::uint32_t mine, Lookup lookup) : mine_(mine), lookup_(std::move(lookup)) {}

std::string UserNames::name(std::uint32_t uid)
{
    // Tested before the cache, so this word is translated on each call and never stored.
    if (uid == mine_)
        return tr("you");
    if (auto found = cache_.find(uid); found != cache_.end())
        return found->second;
    // Whatever the lookup returns is kept, a fallback included.
    return cache_.emplace(uid, lookup_(uid)).first->second;
}

} // namespace quorvel
