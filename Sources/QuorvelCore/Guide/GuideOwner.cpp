/*
 * Replaces the exact owner text "macOS" with its catalogue wording; other owners pass unchanged.
 */
#include "QuorvelCore/Guide/GuideOwner.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

std::string guideOwner(const GuideEntry& entry)
{
    return entry.belongsTo == "macOS" ? tr("macOS") : entry.belongsTo;
}

} // namespace quorvel
