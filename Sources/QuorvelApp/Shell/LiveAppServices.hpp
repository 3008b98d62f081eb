#pragma once
// The real services the app model runs on: this machine's sampler, the history database in the support
// folder, the bundled process guide, the helper client, the banner, and the main loop. Owns everything it
// hands out; it outlives the model.

#include "QuorvelApp/Model/AppServices.hpp"

#include <memory>

namespace quorvel {

class HelperClient;
class HelperLinkStatus;
class SettingsStore;

class LiveAppServices {
public:
    explicit LiveAppServices(SettingsStore& settings);
    ~LiveAppServices();

    AppServices services();
    // The helper link as the onboarding's helper page sees it.
    HelperLinkStatus& helperStatus();
    // Gives held fans back over the helper's existing connection, waiting at most two seconds.
    void releaseFansNow();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    SettingsStore& settings_;
};

} // namespace quorvel
