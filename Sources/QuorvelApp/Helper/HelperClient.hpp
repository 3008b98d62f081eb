#pragma once
// The app's side of the privileged helper: registering it with the system, checking that it answers with
// our protocol, its calls (each ends exactly once: by the reply, a failed connection or after 3 seconds) and
// the 5-second poll of every process's counters that feeds the sampler.
//
// Lives on the main thread: every public call is made there and every completion and observer runs there,
// handed over through the MainExecutor. Replies and deadlines arrive on other threads; a once-only flag per
// call is all they share.

#include "Platform/Dispatch/MainExecutor.hpp"
#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Helper/HelperConnection.hpp"
#include "QuorvelApp/Helper/HelperRegistration.hpp"
#include "QuorvelApp/Helper/HelperScheduler.hpp"
#include "QuorvelShared/FanRecords.hpp"
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class HelperClient {
public:
    struct State {
        enum class Kind { running, broken, notInstalled, needsApproval, outdated };
        Kind kind = Kind::notInstalled;
        // The helper's version while running; the sentence for the user while broken.
        std::string text;

        static State running(std::string version) { return {Kind::running, std::move(version)}; }
        static State broken(std::string sentence) { return {Kind::broken, std::move(sentence)}; }
        friend bool operator==(const State&, const State&) = default;
    };

    using StatsCallback = std::function<void(std::vector<ProcessStatsWire>)>;
    using Message = std::optional<std::string>;

    struct Environment {
        MainExecutor* main = nullptr;
        HelperScheduler* scheduler = nullptr;
        SettingsStore* settings = nullptr;
        std::shared_ptr<HelperRegistration> registration;
        // Opens a link; `onInvalidated` is called (on any thread) when it ends. Null when none can be opened.
        std::function<std::shared_ptr<HelperConnection>(std::function<void()> onInvalidated)> connect;
        std::function<std::optional<std::string>()> ownTeam;
        // Whether the running app is installed where only root can replace it, the only app the helper
        // serves; null counts as installed.
        std::function<bool()> appIsInstalled;
    };

    static constexpr double callDeadline = 3;
    static constexpr double pollInterval = 5;
    static constexpr double releaseAtQuitDeadline = 2;
    static constexpr std::string_view wantedKey = SettingKeys::helperWanted.name;

    explicit HelperClient(Environment environment);
    // The app's client: the system's registration and the helper's socket in /run/quorvel.
    static Environment systemEnvironment(MainExecutor& main, HelperScheduler& scheduler, SettingsStore& settings);

    const State& state() const { return state_; }
    bool isWorking() const { return isWorking_; }
    // Told after every change of state() or isWorking().
    void setOnChange(std::function<void()> observer) { onChange_ = std::move(observer); }
    void setOnStats(StatsCallback callback) { onStats_ = std::move(callback); }

    // Registration and state.
    void refresh();
    void hello(std::function<void(bool running)> done = {});
    void install();
    void remove();
    void repair(std::function<void()> done = {});
    // Opens where the desktop lets the user approve the helper ("Open Login Items").
    void openApprovalSettings();

    // Calls. Each completion runs once on the main thread.
    void fanStatus(std::function<void(std::optional<FanStatusWire>)> done);
    void holdFans(double share, double leaseSeconds, std::function<void(Message)> done);
    void releaseFans(std::function<void(Message)> done);
    // At quit: a release over the existing connection only, waiting at most 2 seconds for the helper.
    void releaseFansNow();
    void stopPolling();
    bool isPolling() const { return polling_; }

private:
    std::shared_ptr<HelperConnection> proxy();
    void ask(HelperRequest request, std::function<void(std::optional<HelperReply>)> done);
    void startPolling();
    void pollOnce(std::uint64_t generation);
    void setState(State state);
    void setWorking(bool working);
    void repairStep(std::size_t wait, std::function<void()> done);
    void finishRepair(std::function<void()> done);
    // False, with the state saying how to install the app, when the helper could never serve this copy.
    bool helperCanServeThisApp();

    Environment env_;
    State state_;
    bool isWorking_ = false;
    std::shared_ptr<HelperConnection> connection_;
    StatsCallback onStats_;
    std::function<void()> onChange_;
    bool polling_ = false;
    std::uint64_t pollGeneration_ = 0;
};

} // namespace quorvel
