#pragma once
// The helper client as the app model and the onboarding see it: the model routes its statistics to the
// sampler and asks for a refresh at start; the onboarding's helper page reads its state and installs it.

#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelApp/Onboarding/HelperLinkState.hpp"

#include <memory>

namespace quorvel {

class HelperClient;
class HelperScheduler;
class MainExecutor;
class SettingsStore;

class HelperBridge {
public:
    HelperBridge(MainExecutor& main, SettingsStore& settings);
    ~HelperBridge();

    HelperLink& link();
    HelperLinkStatus& status();
    HelperClient& client() { return *client_; }

    static HelperLinkState stateOf(const HelperClient& client);

private:
    class Status;

    std::unique_ptr<HelperScheduler> scheduler_;
    std::unique_ptr<HelperClient> client_;
    std::unique_ptr<HelperLink> link_;
    std::unique_ptr<Status> status_;
};

} // namespace quorvel
