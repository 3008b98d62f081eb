#pragma once
// The app's one owner of fan speed: turns the user's choice (the system drives the fans, a fixed speed, or
// the curve with its rules) into holds through the helper, renewed every 3 seconds under a 10-second lease;
// gives the fans back when it gets hot or the helper answers with a sentence; keeps the policy in the
// settings store. Main thread only; the loops are cancelled by a generation number, so an answer that
// arrives for a cancelled loop changes nothing.

#include "Platform/Dispatch/MainExecutor.hpp"
#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Helper/HelperScheduler.hpp"
#include "QuorvelCore/Fans/FanPolicy.hpp"
#include "QuorvelShared/FanRecords.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

class HelperClient;

// The helper calls fan control makes (the helper client's, or a test's).
struct FanCalls {
    using Message = std::optional<std::string>;
    std::function<void(double share, double lease, std::function<void(Message)>)> hold;
    std::function<void(std::function<void(Message)>)> release;
    std::function<void(std::function<void(std::optional<FanStatusWire>)>)> status;
    std::function<void()> releaseNow;

    static FanCalls of(HelperClient& client);
};

class FanControl {
public:
    struct Mode {
        enum class Kind { custom, automatic, curve };
        Kind kind = Kind::automatic;
        double share = 0; // custom only

        static Mode custom(double share) { return {Kind::custom, share}; }
        static Mode automatic() { return {Kind::automatic, 0}; }
        static Mode curve() { return {Kind::curve, 0}; }
        friend bool operator==(const Mode&, const Mode&) = default;
    };
    struct Activity {
        enum class Kind { following, handedBack, idle };
        Kind kind = Kind::idle;
        double share = 0;
        FanPolicy::Reason reason = FanPolicy::Reason::curve;

        static Activity following(double share, FanPolicy::Reason reason) { return {Kind::following, share, reason}; }
        static Activity handedBack(FanPolicy::Reason reason) { return {Kind::handedBack, 0, reason}; }
        friend bool operator==(const Activity&, const Activity&) = default;
    };
    struct Context {
        std::optional<double> celsius;
        bool onBattery = false;
        bool xcodeBuilding = false;
    };

    static constexpr double leaseSeconds = 10;
    static constexpr double renewSeconds = 3;
    static constexpr std::string_view curveKey = SettingKeys::fansCurve.name;
    static constexpr std::string_view quietOnBatteryKey = SettingKeys::fansQuietOnBattery.name;
    static constexpr std::string_view coolWhileBuildingKey = SettingKeys::fansCoolWhileBuilding.name;

    FanControl(FanCalls helper, SettingsStore& defaults, MainExecutor& main, HelperScheduler& scheduler);

    const Mode& mode() const { return mode_; }
    const std::optional<FanStatusWire>& status() const { return status_; }
    const Activity& activity() const { return activity_; }
    const std::optional<std::string>& note() const { return note_; }
    const FanPolicy& policy() const { return policy_; }
    // Told after any of the five changes.
    void setOnChange(std::function<void()> observer) { onChange_ = std::move(observer); }

    void set(Mode mode, std::function<Context()> context);
    void update(const std::function<void(FanPolicy&)>& change);
    // Gives the fans back at once, before the app exits.
    void releaseBeforeQuitting();

    // "Your Mac reached 87°, so Quorvel gave the fans back to macOS."
    static std::string heatSentence(double celsius);
    static FanPolicy loadPolicy(const SettingsStore& defaults);

private:
    struct CurveState {
        bool handedBackForHeat = false;
        std::optional<FanPolicy::Decision> previous;
    };

    void cancelLoop() { ++loop_; }
    void customCycle(std::uint64_t loop, double share, std::function<Context()> context);
    void curveCycle(std::uint64_t loop, CurveState state, std::function<Context()> context);
    void refreshStatusThen(std::uint64_t loop, std::function<void()> next);
    void sleepThen(std::uint64_t loop, std::function<void()> next);
    void letGo(std::optional<std::string> message);
    void changed();

    FanCalls helper_;
    SettingsStore& defaults_;
    MainExecutor& main_;
    HelperScheduler& scheduler_;
    Mode mode_;
    std::optional<FanStatusWire> status_;
    Activity activity_;
    std::optional<std::string> note_;
    FanPolicy policy_;
    std::function<void()> onChange_;
    std::uint64_t loop_ = 0;
};

} // namespace quorvel
