/*
 * Holds the update rules as plain functions over optional texts, with one shared instance made at
 * first use.
 */
#include "QuorvelApp/Shell/Updates.hpp"

namespace quorvel {

Updates& Updates::shared()
{
    static Updates updates;
    return updates;
}

bool Updates::isConfigured(const std::optional<std::string>& feedAddress, const std::optional<std::string>& publicKey)
{
    if (!feedAddress)
        return false;
    if (!publicKey || publicKey->empty())
        return false;
    // rfind from position 0 can match only at the start: "REPLACE_WITH_KEY" is refused, while a
    // key with the prefix further in passes.
    return publicKey->rfind(placeholderPrefix, 0) != 0;
}

std::string Updates::versionText(const std::optional<std::string>& stamped)
{
    return stamped && !stamped->empty() ? *stamped : std::string("dev");
}

std::string Updates::version()
{
#ifdef QUORVEL_VERSION
    return versionText(std::string(QUORVEL_VERSION));
#else
    return versionText(std::nullopt);
#endif
}

} // namespace quorvel
