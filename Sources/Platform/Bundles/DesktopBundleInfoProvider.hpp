#pragma once
// Bundle facts for both forms of an app: a desktop app's facts come from its entry (display name = Name,
// bundle identifier = desktop-file id, agent = NoDisplay); any other path is an app bundle read from disk.

#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "Platform/Bundles/DiskBundleInfoProvider.hpp"

#include <memory>

namespace quorvel {

class DesktopBundleInfoProvider final : public BundleInfoProviding {
public:
    explicit DesktopBundleInfoProvider(std::shared_ptr<const DesktopAppCatalog> catalog);
    std::optional<BundleInfo> info(const std::string& bundlePath) override;

private:
    std::shared_ptr<const DesktopAppCatalog> catalog;
    DiskBundleInfoProvider bundles;
};

} // namespace quorvel
