/*
 * Owns the helper client together with its scheduler and gives it two faces: link() for the model
 * and status() for the onboarding. Both stand on the same client, so an install or refresh asked
 * for through status() acts on the client that link() uses. A change travels from the client
 * through Status to whoever registered there, and stateOf turns the client's state into the one
 * the onboarding reads.
 */
#include "QuorvelApp/Shell/HelperBridge.hpp"

#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Helper/HelperClientLink.hpp"
#include "QuorvelApp/Helper/HelperScheduler.hpp"

namespace quorvel {

class HelperBridge::Status final : public HelperLinkStatus {
public:
    explicit Status(HelperClient& client) : client_(client)
    {
        // Reads onChange_ when a change arrives, so a listener may be set, replaced or left unset
        // after construction.
        client_.setOnChange([this] {
            if (onChange_)
                onChange_();
        });
    }
    HelperLinkState state() const override { return HelperBridge::stateOf(client_); }
    void refresh() override { client_.refresh(); }
    void install() override { client_.install(); }
    void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }

private:
    HelperClient& client_;
    std::function<void()> onChange_;
};

HelperBridge::HelperBridge(MainExecutor& main, SettingsStore& settings)
    : scheduler_(std::make_unique<QueueHelperScheduler>())
{
    // Each step builds on the one before. Members are destroyed in reverse order, so link_ and
    // status_ go before the client and the client before its scheduler.
    client_ = std::make_unique<HelperClient>(HelperClient::systemEnvironment(main, *scheduler_, settings));
    link_ = std::make_unique<HelperClientLink>(*client_);
    status_ = std::make_unique<Status>(*client_);
}

HelperBridge::~HelperBridge() = default;

HelperLink& HelperBridge::link()
{
    return *link_;
}

HelperLinkStatus& HelperBridge::status()
{
    return *status_;
}

HelperLinkState HelperBridge::stateOf(const HelperClient& client)
{
    const HelperClient::State& state = client.state();
    switch (state.kind) {
    case HelperClient::State::Kind::running:
        return HelperLinkState::running(state.text);
    case HelperClient::State::Kind::broken:
        return HelperLinkState::broken(state.text);
    case HelperClient::State::Kind::needsApproval:
        return HelperLinkState::needsApproval();
    case HelperClient::State::Kind::outdated:
        return HelperLinkState::outdated();
    // Leaves the switch for the shared return below, so the function has an answer on every path.
    case HelperClient::State::Kind::notInstalled:
        break;
    }
    return HelperLinkState::notInstalled();
}

} // namespace quorvel
