#pragma once
// Bundle facts read from an app's "Contents/Info.plist" (XML or binary), once per bundle path for the life of
// the program. Misses are remembered too: an app installed later at a path already asked about keeps its
// first answer until restart, so each path costs at most one disk read.

#include "Platform/Bundles/BundleInfoProviding.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvel {

class DiskBundleInfoProvider final : public BundleInfoProviding {
public:
    std::optional<BundleInfo> info(const std::string& bundlePath) override;

    // One uncached read from disk.
    static std::optional<BundleInfo> read(const std::string& bundlePath);

    // The display name with format characters (Cf) removed and blanks trimmed from both ends.
    static std::string cleanedName(std::string_view name);

private:
    std::mutex lock;
    std::unordered_map<std::string, std::optional<BundleInfo>> cache;
};

} // namespace quorvel
