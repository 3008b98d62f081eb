#pragma once
// The one question the grouper asks about an app: the facts of the app at a bundle path, or none when there
// is no app there. Implementations must be safe to call from any thread.

#include "Platform/Bundles/BundleInfo.hpp"

#include <optional>
#include <string>

namespace quorvel {

class BundleInfoProviding {
public:
    virtual ~BundleInfoProviding() = default;
    virtual std::optional<BundleInfo> info(const std::string& bundlePath) = 0;
};

} // namespace quorvel
