#pragma once
// The two app services the grouper needs on this machine, built once at start: bundle facts for both forms
// of an app, and the rules that find the app holding a process (app bundles, desktop entries, app units).

#include "Platform/Bundles/AppPathRules.hpp"
#include "Platform/Bundles/BundleInfoProviding.hpp"
#include "Platform/Bundles/DesktopAppCatalog.hpp"

#include <memory>

namespace quorvel {

struct SystemApps {
    std::shared_ptr<const DesktopAppCatalog> catalog;
    std::shared_ptr<BundleInfoProviding> bundles;
    std::shared_ptr<const AppPathRules> rules;

    // Reads the desktop entries of this machine; cheap enough for start-up (a few hundred small files).
    static SystemApps load();
};

} // namespace quorvel
