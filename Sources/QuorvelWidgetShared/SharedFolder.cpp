/*
 * Ties the shared folder to a team: ownGroup derives the group name from the running program's
 * team, and container gives out the folder only when the requested group matches.
 */
#include "QuorvelWidgetShared/SharedFolder.hpp"

#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

namespace quorvel::SharedFolder {

std::optional<std::string> ownGroup()
{
    std::optional<std::string> team = HelperSecurity::ownTeamID();
    if (!team)
        return std::nullopt;
    return WidgetSnapshot::group(*team);
}

std::optional<std::filesystem::path> container(const std::string& group,
                                               const std::optional<std::string>& team)
{
    // An empty team is refused before any group name is built from it.
    if (!team || team->empty() || group != WidgetSnapshot::group(*team))
        return std::nullopt;
    return Identifiers::sharedDirectory();
}

} // namespace quorvel::SharedFolder
