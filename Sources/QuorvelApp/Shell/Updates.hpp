#pragma once
// The app's owner of software updates. Linux has no update framework to load, so there is never an updater:
// "Check for Updates…" stays disabled and nothing ever contacts the network. What remains is the rule that
// decides whether a bundle is configured for updates (kept so a packaged build can rely on it) and the
// version text the settings page shows.

#include <optional>
#include <string>

namespace quorvel {

class Updates {
public:
    // The placeholder key of a build nobody configured.
    static constexpr const char* placeholderPrefix = "REPLACE_WITH_";

    static Updates& shared();

    // Updates are on for a bundle that names a feed address and a real signing key: a non-empty text that
    // does not begin with the placeholder prefix.
    static bool isConfigured(const std::optional<std::string>& feedAddress,
                             const std::optional<std::string>& publicKey);
    // The version the build was stamped with, "dev" when none.
    static std::string version();
    static std::string versionText(const std::optional<std::string>& stamped);

    // Whether there is an updater to ask; never on this platform.
    bool hasUpdater() const { return false; }
    // The menu command: with no updater it does nothing.
    void checkForUpdates() {}

private:
    Updates() = default;
};

} // namespace quorvel
