#pragma once
// The helper link as the onboarding's last page sees it: its state, and the sentence and buttons each state
// gets. The link itself (registration, approval, the hello) belongs to the helper client; the page only
// reads the state, asks for a refresh every two seconds and starts an install.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct HelperLinkState {
    enum class Kind { running, broken, notInstalled, needsApproval, outdated };
    Kind kind = Kind::notInstalled;
    // The helper's version when running; the message when broken.
    std::string detail;

    static HelperLinkState running(std::string version) { return {Kind::running, std::move(version)}; }
    static HelperLinkState broken(std::string message) { return {Kind::broken, std::move(message)}; }
    static HelperLinkState notInstalled() { return {Kind::notInstalled, {}}; }
    static HelperLinkState needsApproval() { return {Kind::needsApproval, {}}; }
    static HelperLinkState outdated() { return {Kind::outdated, {}}; }
    friend bool operator==(const HelperLinkState&, const HelperLinkState&) = default;
};

class HelperLinkStatus {
public:
    virtual ~HelperLinkStatus() = default;
    virtual HelperLinkState state() const = 0;
    // Re-reads the registration; the state may change (the change callback then runs).
    virtual void refresh() = 0;
    // Asks for the helper to be installed; the outcome shows in the state.
    virtual void install() = 0;
    virtual void setOnChange(std::function<void()> onChange) = 0;
};

// A link that never changes state: the app's stand-in until the helper client exists, and the tests'.
class FixedHelperLinkStatus : public HelperLinkStatus {
public:
    explicit FixedHelperLinkStatus(HelperLinkState state = HelperLinkState::notInstalled()) : state_(std::move(state)) {}
    HelperLinkState state() const override { return state_; }
    void refresh() override { ++refreshes; }
    void install() override { ++installs; }
    void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }
    // Changes the state and tells the page, as a refresh that found a new state would.
    void change(HelperLinkState state)
    {
        state_ = std::move(state);
        if (onChange_)
            onChange_();
    }

    int refreshes = 0;
    int installs = 0;

private:
    HelperLinkState state_;
    std::function<void()> onChange_;
};

namespace HelperPageRules {

enum class Action { advance, install };

struct Button {
    std::string title;
    Action action = Action::advance;
    bool primary = false;
    // Answers the Return key.
    bool isDefault = false;
    friend bool operator==(const Button&, const Button&) = default;
};

// The sentence under the two columns.
std::string statusSentence(const HelperLinkState& state);
// The buttons at the bottom right, in order.
std::vector<Button> buttons(const HelperLinkState& state);

} // namespace HelperPageRules
} // namespace quorvel
