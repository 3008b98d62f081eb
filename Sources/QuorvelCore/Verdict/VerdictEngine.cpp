/*
 * Turns a series of snapshots into verdicts. Trackers kept between passes decide which conditions
 * have lasted long enough, Sentences puts those into words, and the findings are then ranked,
 * compared with the previous pass for events, and reduced to one shown state. Later steps read
 * what earlier ones leave in the findings and in shown_, so the order in evaluate matters. Hold
 * times run on snapshot.uptime while events are stamped with snapshot.at, and snapshots have to
 * arrive in time order because the trackers carry over from call to call.
 */
#include "QuorvelCore/Verdict/VerdictEngine.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/QuitRights.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"
#include "QuorvelCore/Verdict/SnapshotRows.hpp"

#include <algorithm>
#include <unordered_set>

namespace quorvel {

namespace {

// What one pass saw of one app row, before its app tracker is updated.
struct RowUse {
    double share = 0;
    int count = 0;
    // Points into the snapshot, so it must not outlive the pass. Null when no counted process used
    // any CPU.
    const ProcessSample* busiest = nullptr;
};

template <class T> std::optional<T> copyOf(const T* value)
{
    return value ? std::optional<T>(*value) : std::nullopt;
}

bool isLeftOut(const ProcessSample& process, const std::unordered_set<ProcessKey>& normalKeys,
               const Snapshot& snapshot)
{
    // A process below 1 % of a core is never left out, even if it is known as normal, so it still
    // adds to the row's count and share.
    if (process.cpuOfOneCore.value_or(0) < 1)
        return false;
    ProcessKey key = process.id();
    if (normalKeys.count(key))
        return true;
    auto match = snapshot.guide.find(key);
    return match != snapshot.guide.end() && match->second.entry.busyIsNormal;
}

} // namespace

Verdict VerdictEngine::evaluate(const Snapshot& snapshot)
{
    double now = snapshot.uptime;
    std::vector<Finding> findings = cpuFindings(snapshot, now);
    for (auto rule : {&VerdictEngine::memoryFinding, &VerdictEngine::heatFinding,
                      &VerdictEngine::batteryFinding, &VerdictEngine::diskFinding})
        if (std::optional<Finding> finding = (this->*rule)(snapshot, now))
            findings.push_back(std::move(*finding));
    for (Finding& finding : findings)
        QuitRights::withholdQuitFromOthers(finding, snapshot);

    // Ranking comes before build, which takes the first finding as the primary one. updateShown
    // likewise has to run before build, which reads shown_.
    order(findings);
    std::vector<VerdictEvent> produced = events(findings, snapshot);
    updateShown(findings, now);
    return build(findings, std::move(produced), snapshot);
}

std::vector<Finding> VerdictEngine::cpuFindings(const Snapshot& snapshot, double now)
{
    const Thresholds& t = thresholds_;
    std::unordered_set<ProcessKey> normalKeys;
    for (const NormalBusyItem& item : snapshot.normalBusy)
        normalKeys.insert(item.processes.begin(), item.processes.end());

    // With the default thresholds the whole machine has to stay around 90 for 300 s to count as
    // busy, and then below 75 for 60 s to stop.
    bool macActive = macBusy_.update(snapshot.system.cpu.total, now, t.macCPUActNow, t.macCPUActNowFor,
                                     t.macCPUActNow - 15, t.cpuExitFor);
    bool hot = snapshot.system.heat.thermal >= ThermalLevel::serious;
    // A busy machine alone isn't urgent; it has to be thermally serious as well. The resulting
    // state applies to all CPU findings of this pass.
    HealthState state = macActive && hot ? HealthState::actNow : HealthState::needsLook;

    // Sums and process trackers, row by row.
    std::vector<RowUse> rows(snapshot.apps.size());
    for (size_t r = 0; r < snapshot.apps.size(); ++r) {
        RowUse& use = rows[r];
        for (const ProcessSample& process : snapshot.apps[r].processes) {
            if (isLeftOut(process, normalKeys, snapshot))
                continue;
            double cpu = process.cpuOfOneCore.value_or(0);
            // The strict comparison keeps the first of equally busy processes, and an idle process
            // can never become the busiest.
            if (cpu > 0 && (!use.busiest || cpu > use.busiest->cpuOfOneCore.value_or(0)))
                use.busiest = &process;
            use.count += 1;
            use.share += process.cpuShare.value_or(0);
            ProcessKey key = process.id();
            auto tracker = processTrackers_.find(key);
            // A tracker is created only from the exit level up, which spares the many idle
            // processes one. An existing tracker is fed at any level, because it needs the low
            // readings to end its run.
            if (cpu >= t.processExit || tracker != processTrackers_.end()) {
                Sustained& sustained =
                    tracker != processTrackers_.end() ? tracker->second : processTrackers_[key];
                sustained.update(cpu, now, t.processEnter, t.processFor, t.processExit, t.cpuExitFor);
            }
        }
    }

    // Two copies of one app share a group id. Their one tracker is fed once per pass, with the busier copy's
    // share, so an idle copy listed in the same pass cannot drop the busy copy's run.
    std::unordered_map<std::string, size_t> trackingRow;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto [it, inserted] = trackingRow.emplace(snapshot.apps[r].id, r);
        if (!inserted && rows[r].share > rows[it->second].share)
            it->second = r;
    }
    for (const auto& [id, r] : trackingRow) {
        auto tracker = appTrackers_.find(id);
        // Groups follow the same admission rule as processes: with the defaults, 15 % of the
        // machine creates a tracker, and after that every reading of the tracked row is passed on.
        if (rows[r].share >= t.appShareExit || tracker != appTrackers_.end()) {
            Sustained& sustained = tracker != appTrackers_.end() ? tracker->second : appTrackers_[id];
            sustained.update(rows[r].share, now, t.appShareEnter, t.appShareFor, t.appShareExit,
                             t.cpuExitFor);
        }
    }

    std::vector<Finding> findings;
    std::unordered_set<std::string> reported;
    for (size_t r = 0; r < rows.size(); ++r) {
        const AppGroup& group = snapshot.apps[r];
        const Sustained* appTracker = nullptr;
        // Only the row that fed the tracker may use it. Otherwise an idle copy with the same id
        // would be reported for the busy copy's load.
        if (trackingRow[group.id] == r)
            if (auto found = appTrackers_.find(group.id); found != appTrackers_.end())
                appTracker = &found->second;
        bool appRuleFired = appTracker && appTracker->isActive();

        const ProcessSample* sustained = nullptr;
        const Sustained* sustainedTracker = nullptr;
        for (const ProcessSample& process : group.processes) {
            auto found = processTrackers_.find(process.id());
            if (found == processTrackers_.end() || !found->second.isActive())
                continue;
            // Of several processes with an established run, the one busiest right now represents
            // the row, and its own tracker supplies the start time.
            if (!sustained || process.cpuOfOneCore.value_or(0) > sustained->cpuOfOneCore.value_or(0)) {
                sustained = &process;
                sustainedTracker = &found->second;
            }
        }
        // Either rule is enough: the group's share of the machine, or a single process that holds
        // a core.
        if (!appRuleFired && !sustained)
            continue;
        // One finding per group id: the first copy in list order, the busier one, speaks for the app.
        if (!reported.insert(group.id).second)
            continue;

        double since = appRuleFired ? *appTracker->activeSince : *sustainedTracker->activeSince;
        // When both rules fired, the earlier start counts. An app run since 100 and a process run
        // since 40 give 40.
        if (appRuleFired && sustained)
            since = std::min(since, *sustainedTracker->activeSince);
        // A process with an established run is the better subject. Without one, the row's busiest
        // process stands in, and that may be null.
        const ProcessSample* subject = sustained ? sustained : rows[r].busiest;
        std::optional<ProcessSample> subjectCopy =
            subject ? std::optional<ProcessSample>(*subject) : std::nullopt;
        findings.push_back(Sentences::cpuFinding(group, rows[r].share, rows[r].count, subjectCopy,
                                                 sustained != nullptr, appRuleFired, since, state, snapshot));
    }

    // A tracker that wasn't fed in this pass has an older lastSeen, meaning its row or process is
    // gone or no longer counted. This relies on uptime growing between passes. Process trackers
    // are also dropped once idle, while group trackers stay as long as the group is listed.
    std::erase_if(appTrackers_, [now](const auto& entry) { return entry.second.lastSeen < now; });
    std::erase_if(processTrackers_, [now](const auto& entry) {
        const Sustained& s = entry.second;
        return s.lastSeen < now || (!s.isPending() && !s.isActive());
    });
    return findings;
}

std::optional<Finding> VerdictEngine::memoryFinding(const Snapshot& snapshot, double now)
{
    const Thresholds& t = thresholds_;
    MemoryPressure pressure = snapshot.system.memory.pressure;
    // The level becomes 0 or 1 with both limits at 1, so a single lower reading cancels a pending
    // run. Critical pressure feeds both trackers, which lets the warning take over with its own
    // start time once the critical run has ended.
    pressureWarning_.update(pressure >= MemoryPressure::warning ? 1 : 0, now, 1, t.pressureWarningFor, 1,
                            t.pressureExitFor);
    pressureCritical_.update(pressure == MemoryPressure::critical ? 1 : 0, now, 1, t.pressureCriticalFor, 1,
                             t.pressureExitFor);

    HealthState state;
    double since;
    if (pressureCritical_.isActive()) {
        state = HealthState::actNow;
        since = *pressureCritical_.activeSince;
    } else if (pressureWarning_.isActive()) {
        state = HealthState::needsLook;
        since = *pressureWarning_.activeSince;
    } else {
        // Forgetting the name here keeps a later shortage from being blamed on the row named in an
        // earlier one.
        memoryNamedID_.reset();
        return std::nullopt;
    }

    return Sentences::memoryFinding(state, since, now, copyOf(memoryBiggest(snapshot)), snapshot.system.memory);
}

const AppGroup* VerdictEngine::memoryBiggest(const Snapshot& snapshot)
{
    // While memory is short, the biggest row a person can quit is the one to name. Once the pressure is back
    // to normal and the finding only lingers through its exit hold, whoever is biggest now did not cause it
    // (the program that did has usually just ended): keep naming the row named while memory was short, as
    // long as it still runs, and otherwise name none.
    if (snapshot.system.memory.pressure == MemoryPressure::normal)
        return memoryNamedID_ ? groupWithID(*memoryNamedID_, snapshot) : nullptr;
    const AppGroup* biggest = topByMemory(snapshot);
    // Renewed on every call while memory is short, so the name that lingers afterwards is the last
    // one picked under pressure.
    memoryNamedID_ = biggest ? std::optional<std::string>(biggest->id) : std::nullopt;
    return biggest;
}

std::optional<Finding> VerdictEngine::heatFinding(const Snapshot& snapshot, double now)
{
    const Thresholds& t = thresholds_;
    const HeatSample& heat = snapshot.system.heat;
    thermalSerious_.update(heat.thermal >= ThermalLevel::serious ? 1 : 0, now, 1, t.thermalSeriousFor, 1,
                           t.heatExitFor);
    // An enter time of 0 establishes the critical state on its first reading, but leaving it still
    // takes the full exit hold.
    thermalCritical_.update(heat.thermal == ThermalLevel::critical ? 1 : 0, now, 1, 0, 1, t.heatExitFor);
    std::optional<FanSample> fan = heat.fastestFan();
    double fraction = fan ? fan->fraction() : 0;
    // With the defaults, fans have to hold 0.75 of their range for 180 s and then stay below 0.55
    // for 120 s. No fan counts as 0, so an established run can still end.
    fansHigh_.update(fraction, now, t.fanFractionEnter, t.fanFor, t.fanFractionEnter - 0.2, t.heatExitFor);

    // The most severe active tracker supplies the start time, so the date belongs to the state
    // being reported and not to a milder one that began earlier.
    const Sustained* dating = thermalCritical_.isActive()  ? &thermalCritical_
                              : thermalSerious_.isActive() ? &thermalSerious_
                              : fansHigh_.isActive()       ? &fansHigh_
                                                           : nullptr;
    if (!dating)
        return std::nullopt;
    HealthState state = thermalCritical_.isActive() ? HealthState::actNow : HealthState::needsLook;

    const AppGroup* top = topByWork(snapshot);
    const NormalBusyItem* normal = nullptr;
    for (const NormalBusyItem& item : snapshot.normalBusy)
        if (!normal || item.cpuOfOneCore > normal->cpuOfOneCore)
            normal = &item;
    return Sentences::heatFinding(state, *dating->activeSince, heat, copyOf(top), copyOf(normal));
}

std::optional<Finding> VerdictEngine::batteryFinding(const Snapshot& snapshot, double now)
{
    const Thresholds& t = thresholds_;
    const std::optional<BatterySample>& battery = snapshot.system.battery;
    if (!battery || !battery->onBattery) {
        // On external power, or without a battery, the history is dropped. Points from before a
        // charge would otherwise distort the next drain rate.
        batteryTrail_.clear();
        drainFast_ = Sustained();
        return std::nullopt;
    }

    // A point is added when the charge changes or 30 s have passed, which keeps the trail short
    // even with frequent passes.
    if (batteryTrail_.empty() || now - batteryTrail_.back().first >= 30 ||
        batteryTrail_.back().second != battery->percent)
        batteryTrail_.emplace_back(now, battery->percent);
    // Points older than two windows are removed, so with the defaults the rate covers between 600
    // and 1200 s.
    while (!batteryTrail_.empty() && now - batteryTrail_.front().first > 2 * t.drainWindow)
        batteryTrail_.pop_front();
    // No rate is given before the trail spans a full window, since a single step of the charge
    // would look like a steep drain. This also keeps the divisor below from being tiny.
    if (batteryTrail_.empty() || now - batteryTrail_.front().first < t.drainWindow)
        return std::nullopt;

    auto [firstAt, firstPercent] = batteryTrail_.front();
    // Falling from 80 to 76 % within 600 s is 4 / 600 * 3600 = 24 % an hour. A rising charge gives
    // a negative rate.
    double perHour = (firstPercent - battery->percent) / (now - firstAt) * 3600;
    // The rate is already averaged over the window, so reaching the enter level counts at once. It
    // ends after a full window below 10.
    if (!drainFast_.update(perHour, now, t.drainEnter, 0, 10, t.drainWindow))
        return std::nullopt;

    // Urgent needs both a steep drain and a nearly empty battery: 24 % an hour at 50 % charge is
    // still needsLook.
    HealthState state = perHour >= t.drainActNow && battery->percent <= t.lowBatteryPercent
                            ? HealthState::actNow
                            : HealthState::needsLook;
    return Sentences::batteryFinding(state, *drainFast_.activeSince, perHour, *battery,
                                     copyOf(topByPower(snapshot)));
}

std::optional<Finding> VerdictEngine::diskFinding(const Snapshot& snapshot, double now)
{
    const Thresholds& t = thresholds_;
    const std::optional<DiskSample>& disk = snapshot.system.disk;
    std::optional<HealthState> state;
    if (disk) {
        double fraction = disk->freeFraction();
        // Either limit is enough, in bytes or as a fraction, so small and large disks are both
        // covered. The tighter pair has to be tested first, because a disk that meets it meets the
        // looser pair too.
        if (disk->free < t.diskActBytes || fraction < t.diskActFraction)
            state = HealthState::actNow;
        else if (disk->free < t.diskLookBytes || fraction < t.diskLookFraction)
            state = HealthState::needsLook;
    }
    if (!state) {
        diskSince_.reset();
        return std::nullopt;
    }
    // The start is kept while the state moves between needsLook and actNow. Disk findings have no
    // hold: one reading with enough room, or none at all, clears it.
    if (!diskSince_)
        diskSince_ = now;
    return Sentences::diskFinding(*state, *disk, *diskSince_);
}

void VerdictEngine::order(std::vector<Finding>& findings)
{
    bool anyCPU = std::any_of(findings.begin(), findings.end(),
                              [](const Finding& f) { return f.rule == RuleID::cpuCulprit; });
    // Next to a CPU finding, milder heat drops from at least 20 to 0.5 and so ranks behind the
    // load that accompanies it. Urgent heat keeps its score.
    if (anyCPU)
        for (Finding& finding : findings)
            if (finding.rule == RuleID::heat && finding.state == HealthState::needsLook)
                finding.score = 0.5;
    // Equal scores put the older finding first. If the start times match too, the order in which
    // evaluate collected them is kept.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.since < b.since;
    });
}

std::vector<VerdictEvent> VerdictEngine::events(const std::vector<Finding>& findings,
                                                const Snapshot& snapshot)
{
    double now = snapshot.uptime;
    std::map<std::string, Finding> current;
    // Findings are matched between passes by id, so a change of state, score or text under the
    // same id produces no event.
    for (const Finding& finding : findings)
        current.insert_or_assign(finding.id, finding);

    std::vector<VerdictEvent> started, ended, normalEnded;
    for (const auto& [id, finding] : current)
        if (!active_.count(id))
            started.push_back(VerdictEvent::make(snapshot.at, VerdictEvent::Kind::started, finding.groupID,
                                                 bundlePathOf(finding.groupID, snapshot),
                                                 Sentences::startedTitle(finding), finding.shortText,
                                                 std::nullopt, id));
    // The old copy supplies title and start. The reported duration includes the exit hold, because
    // the finding existed until then.
    for (const auto& [id, old] : active_)
        if (!current.count(id))
            ended.push_back(VerdictEvent::make(
                snapshot.at, VerdictEvent::Kind::ended, old.groupID, bundlePathOf(old.groupID, snapshot),
                Sentences::endedTitle(old), trf("It lasted %@.", Format::duration(now - old.since)),
                std::nullopt, id));
    // Replaced only after both loops, which compare this pass with the previous one.
    active_ = std::move(current);

    std::map<std::string, NormalBusyItem> currentNormal;
    for (const NormalBusyItem& item : snapshot.normalBusy)
        currentNormal.insert_or_assign(item.id, item);
    for (const auto& [id, old] : normal_) {
        if (currentNormal.count(id))
            continue;
        double lasted = now - old.since;
        // Short normal work ends without an event: with the default of 60 s, a task of 45 s leaves
        // no trace.
        if (lasted < thresholds_.cpuExitFor)
            continue;
        normalEnded.push_back(VerdictEvent::make(snapshot.at, VerdictEvent::Kind::normalEnded, old.groupID,
                                                 old.bundlePath, Sentences::normalEndedTitle(old),
                                                 trf("Busy for %@. That's normal.", Format::duration(lasted)),
                                                 lasted, id));
    }
    normal_ = std::move(currentNormal);

    // Within one pass, starts come first, then ended findings, then finished normal work.
    started.insert(started.end(), ended.begin(), ended.end());
    started.insert(started.end(), normalEnded.begin(), normalEnded.end());
    return started;
}

void VerdictEngine::updateShown(const std::vector<Finding>& findings, double now)
{
    HealthState worst = HealthState::allGood;
    for (const Finding& finding : findings)
        worst = std::max(worst, finding.state);
    // A worse or equal state is shown at once and cancels any countdown towards a calmer one.
    if (worst >= shown_) {
        shown_ = worst;
        calmerSince_.reset();
        return;
    }
    if (!calmerSince_)
        calmerSince_ = now;
    // Dropping from actNow to needsLook takes 60 s by default and dropping to all good takes 120
    // s. The countdown starts when the findings first fall below the shown state and isn't
    // restarted if they improve further meanwhile.
    double hold = worst == HealthState::allGood ? thresholds_.holdBeforeAllGood : thresholds_.holdBeforeLower;
    if (now - *calmerSince_ >= hold) {
        shown_ = worst;
        calmerSince_.reset();
    }
}

Verdict VerdictEngine::build(const std::vector<Finding>& findings, std::vector<VerdictEvent> events,
                             const Snapshot& snapshot)
{
    Verdict verdict;
    verdict.state = shown_;
    verdict.events = std::move(events);
    if (!findings.empty()) {
        // Remembered for the passes after the last finding has gone, when the settling headline
        // still needs its rule and name.
        lastPrimary_ = findings.front();
        verdict.headline = findings.front().headline;
        verdict.detail = findings.front().detail;
        verdict.primary = findings.front();
        verdict.others.assign(findings.begin() + 1, findings.end());
        return verdict;
    }
    // No finding remains but the hold hasn't run out, so the raised state stays and the text
    // explains why.
    if (shown_ != HealthState::allGood && lastPrimary_) {
        bool subjectGone = false;
        // Without a group id no app can have gone away, so subjectGone stays false.
        if (lastPrimary_->groupID)
            subjectGone = std::none_of(snapshot.apps.begin(), snapshot.apps.end(),
                                       [&](const AppGroup& g) { return g.id == *lastPrimary_->groupID; });
        verdict.headline = Sentences::settlingHeadline(*lastPrimary_, subjectGone);
        verdict.detail = Sentences::settlingDetail();
        verdict.isSettling = true;
        return verdict;
    }
    // The hold is over, so the old subject is forgotten. Setting the state explicitly also covers
    // a raised shown_ with no remembered finding to describe.
    lastPrimary_.reset();
    verdict.state = HealthState::allGood;
    verdict.headline =
        snapshot.system.cpu.total >= 60 ? Sentences::busyButFineHeadline() : Sentences::allGoodHeadline();
    verdict.detail = Sentences::allGoodDetail(snapshot, *calendar_);
    return verdict;
}

} // namespace quorvel
