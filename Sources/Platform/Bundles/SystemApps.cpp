/*
 * Loads the desktop entries once and gives both services the same immutable catalog, so a desktop
 * bundle path found by the rules is known to the info provider.
 */
#include "Platform/Bundles/SystemApps.hpp"

#include "Platform/Bundles/DesktopAppRules.hpp"
#include "Platform/Bundles/DesktopBundleInfoProvider.hpp"

namespace quorvel {

SystemApps SystemApps::load()
{
    auto catalog = std::make_shared<const DesktopAppCatalog>(
        DesktopAppCatalog::load(DesktopAppCatalog::systemOptions()));
    return SystemApps{catalog, std::make_shared<DesktopBundleInfoProvider>(catalog),
                      std::make_shared<DesktopAppRules>(catalog)};
}

} // namespace quorvel
