#pragma once
// Turns each sampling pass into a verdict. Five rules read the snapshot through hysteresis trackers kept from
// pass to pass (processor use by apps and processes, memory pressure, heat and fans, battery drain, free disk
// space); the findings are then ordered, the shown state is held before it is lowered, and the events for
// history are emitted. Owned and called by the sampler on its queue only.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Model/NormalBusyItem.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/Sustained.hpp"
#include "QuorvelCore/Verdict/Thresholds.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"
#include "QuorvelCore/Verdict/VerdictEvent.hpp"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

class VerdictEngine {
public:
    // `calendar` decides the part of the day in the all-good text; it must outlive the engine.
    explicit VerdictEngine(Thresholds thresholds = Thresholds(),
                           const Calendar& calendar = LocalCalendar::shared())
        : thresholds_(thresholds), calendar_(&calendar)
    {
    }

    // The verdict of this pass; advances every tracker. Cannot fail.
    Verdict evaluate(const Snapshot& snapshot);

    const Thresholds& thresholds() const { return thresholds_; }
    void setThresholds(const Thresholds& thresholds) { thresholds_ = thresholds; }

    // Read-only views of the state carried between passes.
    const std::unordered_map<std::string, Sustained>& appTrackers() const { return appTrackers_; }
    const std::unordered_map<ProcessKey, Sustained>& processTrackers() const { return processTrackers_; }
    HealthState shown() const { return shown_; }

private:
    std::vector<Finding> cpuFindings(const Snapshot& snapshot, double now);
    std::optional<Finding> memoryFinding(const Snapshot& snapshot, double now);
    const AppGroup* memoryBiggest(const Snapshot& snapshot);
    std::optional<Finding> heatFinding(const Snapshot& snapshot, double now);
    std::optional<Finding> batteryFinding(const Snapshot& snapshot, double now);
    std::optional<Finding> diskFinding(const Snapshot& snapshot, double now);

    static void order(std::vector<Finding>& findings);
    std::vector<VerdictEvent> events(const std::vector<Finding>& findings, const Snapshot& snapshot);
    void updateShown(const std::vector<Finding>& findings, double now);
    Verdict build(const std::vector<Finding>& findings, std::vector<VerdictEvent> events,
                  const Snapshot& snapshot);

    Thresholds thresholds_;
    const Calendar* calendar_;
    std::unordered_map<std::string, Sustained> appTrackers_;
    std::unordered_map<ProcessKey, Sustained> processTrackers_;
    Sustained macBusy_;
    Sustained pressureWarning_;
    Sustained pressureCritical_;
    // The row the memory finding named while memory was really short; kept while the finding lingers.
    std::optional<std::string> memoryNamedID_;
    Sustained thermalSerious_;
    Sustained thermalCritical_;
    Sustained fansHigh_;
    // (uptime, percent), oldest first.
    std::deque<std::pair<double, double>> batteryTrail_;
    Sustained drainFast_;
    // When the disk finding was first raised in its current stretch, so it reports how long the disk has
    // really been full rather than the length of one pass.
    std::optional<double> diskSince_;
    HealthState shown_ = HealthState::allGood;
    std::optional<double> calmerSince_;
    std::optional<Finding> lastPrimary_;
    // Ordered by id so events come out in a stable order.
    std::map<std::string, Finding> active_;
    std::map<std::string, NormalBusyItem> normal_;
};

} // namespace quorvel
