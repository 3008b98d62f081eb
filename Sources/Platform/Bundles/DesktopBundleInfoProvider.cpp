/*
 * Answers from the catalog when a desktop app has this bundle path, and otherwise passes the path
 * to the caching disk reader.
 */
#include "Platform/Bundles/DesktopBundleInfoProvider.hpp"

namespace quorvel {

DesktopBundleInfoProvider::DesktopBundleInfoProvider(std::shared_ptr<const DesktopAppCatalog> catalog)
    : catalog(std::move(catalog))
{
}

std::optional<BundleInfo> DesktopBundleInfoProvider::info(const std::string& bundlePath)
{
    if (const DesktopApp* app = catalog->appAtBundlePath(bundlePath))
        return app->info();
    return bundles.info(bundlePath);
}

} // namespace quorvel
