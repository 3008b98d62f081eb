#pragma once
// Decides when something the machine does deserves an alert. A value: the app model owns one and changes it
// on the main thread; every entry point returns the new alerts and shows nothing. Times are uptime-clock
// seconds taken from the snapshots and the callers, never read from a clock here.
//
// Three mechanisms shape every rule: hysteresis trackers decide when a condition has lasted long enough and
// when it is over; a latch per tracker lets one episode raise at most one alert; and quiet periods, keyed by
// rule and subject, space out alerts about the same thing. The time scale multiplies hold times and the
// battery window only; quiet periods, the come-back watch and the battery point spacing are real seconds.

#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Alerts/AlertRule.hpp"
#include "QuorvelCore/Alerts/OwnPrograms.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"
#include "QuorvelCore/Startup/StartupItem.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/FixAction.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"
#include "QuorvelCore/Verdict/Sustained.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvel {

struct AlertEngine {
    // Quiet period after an alert is raised.
    static constexpr double cooldown = 1800;
    // Quiet period after the user ignores an alert, and after an unsigned-start alert.
    static constexpr double ignoredCooldown = 7200;
    // How long after a fix a returning finding raises "busy again".
    static constexpr double comeBackWatchLength = 3600;
    static constexpr double defaultCPUHold = 120;
    // Minimum span of the battery trail before a rate is computed (times the time scale).
    static constexpr double batteryWindow = 600;
    // A trail point is added only this long after the last one, unless the percentage changed.
    static constexpr double batteryPointSpacing = 30;

    struct BatteryPoint {
        double at = 0; // uptime
        double percent = 0;
        friend bool operator==(const BatteryPoint&, const BatteryPoint&) = default;
    };
    struct ComeBackWatch {
        double until = 0; // uptime
        std::string name; // the app name the "busy again" title shows
        friend bool operator==(const ComeBackWatch&, const ComeBackWatch&) = default;
    };

    std::vector<AlertRule> rules;
    double timeScale = 1;
    // Quiet key -> uptime until which alerts with that key are held back.
    std::unordered_map<std::string, double> quietUntil;
    // One CPU tracker per app group near or above the CPU level; pruned every pass.
    std::unordered_map<std::string, Sustained> cpu;
    Sustained red;
    Sustained hot;
    // The `activeSince` of the episode that already raised its alert: per CPU group, for memory, for heat.
    std::unordered_map<std::string, double> cpuAlertedFor;
    std::optional<double> redAlertedFor;
    std::optional<double> hotAlertedFor;
    // A battery alert was raised during the current stretch on battery.
    bool batteryAlerted = false;
    // Charge samples taken while on battery, oldest first.
    std::vector<BatteryPoint> batteryTrail;
    // Startup labels seen by the previous check; absent before the first check of this run.
    std::optional<std::set<std::string>> knownStartup;
    HealthState lastState = HealthState::allGood;
    // The app's own programs and startup entries, never the subject of an alert.
    OwnPrograms own;
    // Finding id -> the watch armed after a fix.
    std::unordered_map<std::string, ComeBackWatch> comeBack;

    AlertEngine(std::vector<AlertRule> rules, double timeScale);

    // The alerts of one sampling pass: act now, "busy again", then the CPU, memory, heat, battery and disk
    // rules, in that order.
    std::vector<AlertEvent> evaluate(const Snapshot& snapshot, const Verdict& verdict);
    // The user ignored `event`: its key stays quiet for `ignoredCooldown` from now, even if it was quiet
    // longer.
    void ignore(const AlertEvent& event, double uptime);
    // Raise "busy again" if the finding returns within the watch length.
    void watchForReturn(const std::string& findingID, const std::string& name, double uptime);
    // Alerts for startup items that were not there at the previous check; the first check only records. The
    // app's own entries are recorded but never alerted about.
    std::vector<AlertEvent> noteStartupItems(const std::vector<StartupItem>& items, double at, double uptime);
    // An alert for a new unsigned process running from an odd place, unless a developer tool started it or it
    // is one of the app's own programs.
    // `ancestors` lists the nearest parent first.
    std::optional<AlertEvent> noteNewProcess(const ProcessSample& process, const TrustInfo& trust,
                                             const std::optional<AppGroup>& group,
                                             const std::vector<ProcessSample>& ancestors, double at,
                                             double uptime);

    // The finding (and so the fix) an alert about the app group `groupID` offers: the verdict's CPU finding
    // for the group, else one built when the group's first process uses at least 25 % of a core.
    static std::optional<Finding> fix(const std::string& groupID, const Snapshot& snapshot,
                                      const Verdict& verdict);
    // The caption of an alert's action button for `action`.
    static std::string shortTitle(const FixAction& action);
    // Whether any of the ancestors is a build tool, a language tool or an AI coding agent.
    static bool startedByDeveloperTool(const std::vector<ProcessSample>& ancestors);
    // Process names that start programs from odd places as a matter of course (39 names).
    static const std::unordered_set<std::string>& developerStarters();
    // Rule raw value, a colon, and the subject.
    static std::string quietKey(AlertRule::ID rule, std::string_view subject);

private:
    // The rule of that kind in use: the first enabled one, and only with a level when `needsLevel`.
    const AlertRule* ruleInUse(AlertRule::ID kind, bool needsLevel) const;
    bool ready(AlertRule::ID rule, std::string_view subject, double uptime) const;
    void fire(AlertEvent event, double uptime, std::vector<AlertEvent>& raised);

    void checkActNow(const Snapshot& snapshot, const Verdict& verdict, std::vector<AlertEvent>& raised);
    void checkComeBack(const Snapshot& snapshot, const Verdict& verdict, std::vector<AlertEvent>& raised);
    void checkCPU(const Snapshot& snapshot, const Verdict& verdict, std::vector<AlertEvent>& raised);
    void checkMemory(const Snapshot& snapshot, std::vector<AlertEvent>& raised);
    void checkHeat(const Snapshot& snapshot, std::vector<AlertEvent>& raised);
    void checkBattery(const Snapshot& snapshot, std::vector<AlertEvent>& raised);
    void checkDisk(const Snapshot& snapshot, std::vector<AlertEvent>& raised);
};

} // namespace quorvel
