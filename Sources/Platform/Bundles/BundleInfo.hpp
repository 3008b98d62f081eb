#pragma once
// The few facts the grouper needs about an app: what to call it, its identifier, its main executable's file
// name, and whether it runs without a window of its own.

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

struct BundleInfo {
    std::string name;
    std::optional<std::string> bundleID;
    // The main executable's file name, as the app declares it.
    std::optional<std::string> executable;
    // Runs without a Dock icon or without any user interface.
    bool isAgent = false;

    friend bool operator==(const BundleInfo&, const BundleInfo&) = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::BundleInfo> {
    size_t operator()(const quorvel::BundleInfo& info) const noexcept
    {
        std::hash<std::string> text;
        size_t seed = text(info.name);
        auto mix = [&seed](size_t value) {
            seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
        };
        mix(info.bundleID ? text(*info.bundleID) : 0x51);
        mix(info.executable ? text(*info.executable) : 0x73);
        mix(info.isAgent ? 1 : 2);
        return seed;
    }
};
