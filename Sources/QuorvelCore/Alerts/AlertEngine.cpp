/*
 * Turns one sampling pass into a list of alerts. evaluate runs the checks in a fixed order over
 * the same snapshot and verdict, and an alert that passes its check goes through fire, which
 * starts its quiet period and appends it to the shared list. What a check must remember between
 * passes (trackers, latches, the battery trail, armed watches) lives in the engine, so passes have
 * to arrive in order of growing uptime. ignore and watchForReturn change that state between
 * passes, while fix builds the action a CPU alert can offer.
 */
#include "QuorvelCore/Alerts/AlertEngine.hpp"

#include "QuorvelCore/Alerts/AlertTexts.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/QuitRights.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"

#include <algorithm>

namespace quorvel {

namespace {

// CPU below this share of one core is noise: many idle processes must not add up to a busy app.
constexpr double countedFrom = 1.0;
// A CPU tracker exists only for groups at or above this share of the level.
constexpr double cpuExitShare = 0.6;
constexpr double cpuExitHold = 30;
// Leaving takes twice as long as entering, so a short dip in pressure does not split one episode
// into two.
constexpr double memoryEnterHold = 30;
constexpr double memoryExitHold = 60;
// Serves both directions: heating up and cooling down.
constexpr double heatHold = 60;
// Below the heat level by this much the machine counts as cooled down.
constexpr double heatExitMargin = 8;
// A group's first process must use this much of a core for an alert to offer a fix of its own.
constexpr double fixFrom = 25;

// checkCPU leaves these processes out of a group's sum, so work listed as normal neither raises an
// alert nor gets named as the busiest process.
bool isNormalBusy(const Snapshot& snapshot, const ProcessKey& key)
{
    return std::any_of(snapshot.normalBusy.begin(), snapshot.normalBusy.end(),
                       [&](const NormalBusyItem& item) { return item.processes.count(key) > 0; });
}

// The findings of a verdict, primary first.
template <class Visit> void forEachFinding(const Verdict& verdict, Visit visit)
{
    // The order matters to fix, which keeps the first match and so prefers the primary finding.
    if (verdict.primary)
        visit(*verdict.primary);
    for (const Finding& finding : verdict.others)
        visit(finding);
}

} // namespace

AlertEngine::AlertEngine(std::vector<AlertRule> rules, double timeScale)
    : rules(std::move(rules)), timeScale(timeScale)
{
}

std::string AlertEngine::quietKey(AlertRule::ID rule, std::string_view subject)
{
    // An empty subject gives the raw value and a bare colon, so all machine-wide alerts of one
    // rule share a key.
    std::string key(rawValue(rule));
    key += ':';
    key += subject;
    return key;
}

const AlertRule* AlertEngine::ruleInUse(AlertRule::ID kind, bool needsLevel) const
{
    // The first enabled rule of the kind decides: if it lacks a needed level the answer is null,
    // even when a later one has a level. The pointer refers into `rules` and is valid only until
    // that vector changes.
    for (const AlertRule& rule : rules)
        if (rule.id == kind && rule.enabled)
            return needsLevel && !rule.threshold ? nullptr : &rule;
    return nullptr;
}

bool AlertEngine::ready(AlertRule::ID rule, std::string_view subject, double uptime) const
{
    auto found = quietUntil.find(quietKey(rule, subject));
    // The end of the period is inclusive: an alert raised at uptime 100 holds its key back until
    // 1900, and at exactly 1900 it may fire again.
    return uptime >= (found == quietUntil.end() ? 0.0 : found->second);
}

void AlertEngine::fire(AlertEvent event, double uptime, std::vector<AlertEvent>& raised)
{
    // The key must be built before the event is moved into the list, because it reads the event's
    // subject.
    quietUntil[quietKey(event.rule, event.subject)] = uptime + cooldown;
    raised.push_back(std::move(event));
}

std::vector<AlertEvent> AlertEngine::evaluate(const Snapshot& snapshot, const Verdict& verdict)
{
    std::vector<AlertEvent> raised;
    checkActNow(snapshot, verdict, raised);
    checkComeBack(snapshot, verdict, raised);
    checkCPU(snapshot, verdict, raised);
    checkMemory(snapshot, raised);
    checkHeat(snapshot, raised);
    checkBattery(snapshot, raised);
    checkDisk(snapshot, raised);
    // A key whose quiet period is over reads the same as a missing one; dropping it keeps the map to the
    // alerts of the last two hours however many rows, paths and labels a long run has seen.
    std::erase_if(quietUntil, [&](const auto& entry) { return entry.second <= snapshot.uptime; });
    return raised;
}

void AlertEngine::ignore(const AlertEvent& event, double uptime)
{
    // Counts from the moment of ignoring and overwrites the shorter period set by fire: raised at
    // 0 and ignored at 600, the key stays quiet until 7800 instead of 1800.
    quietUntil[quietKey(event.rule, event.subject)] = uptime + ignoredCooldown;
}

void AlertEngine::watchForReturn(const std::string& findingID, const std::string& name, double uptime)
{
    // A second fix of the same finding replaces the first watch and restarts its hour.
    comeBack[findingID] = ComeBackWatch{uptime + comeBackWatchLength, name};
}

void AlertEngine::checkActNow(const Snapshot& snapshot, const Verdict& verdict,
                              std::vector<AlertEvent>& raised)
{
    // Once per entry into "Act now"; the state at launch counts as an entry.
    if (verdict.state == HealthState::actNow && lastState != HealthState::actNow &&
        ready(AlertRule::ID::actNow, "", snapshot.uptime))
        fire(AlertTexts::actNow(verdict, snapshot), snapshot.uptime, raised);
    // Updated even when the quiet period held the alert back, so such an entry is not announced
    // later; the state must leave "Act now" and enter it again.
    lastState = verdict.state;
}

void AlertEngine::checkComeBack(const Snapshot& snapshot, const Verdict& verdict,
                                std::vector<AlertEvent>& raised)
{
    // The user asked to hear about a return: no rule and no quiet period stands in the way.
    forEachFinding(verdict, [&](const Finding& finding) {
        auto watch = comeBack.find(finding.id);
        if (watch == comeBack.end())
            return;
        // Taken out before the erase, which invalidates the iterator. Erasing before the time
        // check makes each watch good for one return at most.
        ComeBackWatch armed = std::move(watch->second);
        comeBack.erase(watch);
        if (snapshot.uptime <= armed.until)
            fire(AlertTexts::busyAgain(finding, armed.name, snapshot), snapshot.uptime, raised);
    });
    // Strictly less, to match the inclusive test above: a watch armed at 1000 still counts at 4600
    // and is dropped after it.
    std::erase_if(comeBack, [&](const auto& entry) { return entry.second.until < snapshot.uptime; });
}

void AlertEngine::checkCPU(const Snapshot& snapshot, const Verdict& verdict, std::vector<AlertEvent>& raised)
{
    const AlertRule* rule = ruleInUse(AlertRule::ID::cpuApp, true);
    if (!rule)
        return;
    double level = *rule->threshold;
    // With the default rule and a time scale of 1, a group must hold 80 for 120 seconds to enter,
    // and its episode ends below 48 (0.6 * 80) held for 30 seconds.
    double enterHold = rule->duration.value_or(defaultCPUHold) * timeScale;
    double now = snapshot.uptime;

    for (const AppGroup& group : snapshot.apps) {
        if (group.kind != AppGroup::Kind::app && group.kind != AppGroup::Kind::unknown)
            continue;
        double sum = 0;
        const ProcessSample* busiest = nullptr;
        for (const ProcessSample& process : group.processes) {
            // The missing reading is tested first because the comparison after it dereferences the
            // value. Forty processes at 0.5 each add nothing here instead of 20.
            if (!process.cpuOfOneCore || *process.cpuOfOneCore < countedFrom ||
                isNormalBusy(snapshot, process.id()))
                continue;
            sum += *process.cpuOfOneCore;
            // On a tie the earlier process stays. The pointer remains null when no process counts,
            // and the sum is then 0.
            if (!busiest || *process.cpuOfOneCore > *busiest->cpuOfOneCore)
                busiest = &process;
        }

        auto tracker = cpu.find(group.id);
        // Only a group without a tracker may be skipped here. One that has a tracker needs its low
        // values too, or its exit hold could not run. At level 80 a new group at 40 is passed
        // over, while one at 50 gets a tracker.
        if (sum < cpuExitShare * level && tracker == cpu.end())
            continue;
        if (tracker == cpu.end())
            tracker = cpu.emplace(group.id, Sustained{}).first;
        tracker->second.update(sum, now, level, enterHold, cpuExitShare * level, cpuExitHold * timeScale);

        std::optional<double> activeSince = tracker->second.activeSince;
        if (!activeSince)
            continue;
        // The start time identifies the episode. Exact comparison of doubles works because the
        // latch is a plain copy of that value. The latch is set only once the key is ready, so an
        // episode held back by a quiet period can still raise its alert when the period ends.
        auto latch = cpuAlertedFor.find(group.id);
        if ((latch != cpuAlertedFor.end() && latch->second == *activeSince) ||
            !ready(AlertRule::ID::cpuApp, group.id, now))
            continue;
        cpuAlertedFor[group.id] = *activeSince;
        // Without a quit the user may send, the alert offers the app's row (what act() does then).
        std::optional<std::string> action = tr("Show in Apps");
        // Looked up only for a group that is about to alert. A finding without an action leaves
        // the default caption in place.
        if (auto finding = fix(group.id, snapshot, verdict); finding && finding->action)
            action = shortTitle(*finding->action);
        fire(AlertTexts::cpu(group, sum, busiest, *activeSince, action, snapshot), now, raised);
    }

    // Trackers of groups that left the pass, or that went quiet, go with their latches.
    for (auto entry = cpu.begin(); entry != cpu.end();) {
        const Sustained& tracker = entry->second;
        if (tracker.lastSeen < now || (!tracker.activeSince && !tracker.pendingSince)) {
            // The latch goes first, since the key it needs is destroyed with the tracker. erase
            // returns the next entry, which keeps the loop valid.
            cpuAlertedFor.erase(entry->first);
            entry = cpu.erase(entry);
        } else {
            ++entry;
        }
    }
}

void AlertEngine::checkMemory(const Snapshot& snapshot, std::vector<AlertEvent>& raised)
{
    if (!ruleInUse(AlertRule::ID::memoryRed, false))
        return;
    // Pressure becomes 1 or 0 and both levels below are 1, so critical counts toward entering and
    // every other state toward leaving.
    double critical = snapshot.system.memory.pressure == MemoryPressure::critical ? 1 : 0;
    red.update(critical, snapshot.uptime, 1, memoryEnterHold * timeScale, 1, memoryExitHold * timeScale);
    // An empty latch differs from any start time, so the first episode passes.
    if (red.activeSince && redAlertedFor != red.activeSince &&
        ready(AlertRule::ID::memoryRed, "", snapshot.uptime)) {
        redAlertedFor = red.activeSince;
        fire(AlertTexts::memory(snapshot), snapshot.uptime, raised);
    }
}

void AlertEngine::checkHeat(const Snapshot& snapshot, std::vector<AlertEvent>& raised)
{
    const AlertRule* rule = ruleInUse(AlertRule::ID::heat, true);
    const std::optional<double>& celsius = snapshot.system.heat.cpuCelsius;
    // Without a reading the tracker is left as it was; a gap is not treated as cooling down.
    if (!rule || !celsius)
        return;
    double level = *rule->threshold;
    // At the default level of 95 the machine has to drop to 87 for the cooling hold to count.
    hot.update(*celsius, snapshot.uptime, level, heatHold * timeScale, level - heatExitMargin,
               heatHold * timeScale);
    if (hot.activeSince && hotAlertedFor != hot.activeSince &&
        ready(AlertRule::ID::heat, "", snapshot.uptime)) {
        hotAlertedFor = hot.activeSince;
        fire(AlertTexts::heat(*celsius, snapshot), snapshot.uptime, raised);
    }
}

void AlertEngine::checkBattery(const Snapshot& snapshot, std::vector<AlertEvent>& raised)
{
    const AlertRule* rule = ruleInUse(AlertRule::ID::batteryDrain, true);
    const std::optional<BatterySample>& battery = snapshot.system.battery;
    bool draining = battery && battery->onBattery;
    if (!rule || !draining) {
        // Starting afresh keeps a rate from spanning time on the charger or time with the rule
        // off. Switching the rule off while on battery does not re-arm the alert.
        batteryTrail.clear();
        // Plugging in ends the stretch on battery and re-arms the alert.
        if (!draining)
            batteryAlerted = false;
        return;
    }

    double now = snapshot.uptime;
    double percent = battery->percent;
    double window = batteryWindow * timeScale;
    if (batteryTrail.empty() || now >= batteryTrail.back().at + batteryPointSpacing ||
        batteryTrail.back().percent != percent)
        batteryTrail.push_back({now, percent});
    // Keeps at most two windows, 1200 seconds at scale 1, so the rate follows recent use. Order is
    // preserved, and the front stays the oldest point.
    std::erase_if(batteryTrail, [&](const BatteryPoint& point) { return now - point.at > 2 * window; });

    if (batteryTrail.empty() || now - batteryTrail.front().at < window)
        return;
    const BatteryPoint& first = batteryTrail.front();
    // Percent lost per hour since the oldest point: from 80 to 76 in 900 seconds is 4 / 900 * 3600
    // = 16, above the default level of 15. The window test above keeps the divisor from being
    // tiny.
    double perHour = (first.percent - percent) / (now - first.at) * 3600;
    if (perHour >= *rule->threshold && !batteryAlerted && ready(AlertRule::ID::batteryDrain, "", now)) {
        batteryAlerted = true;
        fire(AlertTexts::battery(perHour, snapshot), now, raised);
    }
}

void AlertEngine::checkDisk(const Snapshot& snapshot, std::vector<AlertEvent>& raised)
{
    // The level is scaled by a billion before comparing: 20 becomes 20,000,000,000, and free space
    // equal to that raises nothing.
    const AlertRule* rule = ruleInUse(AlertRule::ID::diskFree, true);
    const std::optional<DiskSample>& disk = snapshot.system.disk;
    if (!rule || !disk)
        return;
    // No latch: while space stays low the alert comes back after every quiet period.
    if (*rule->threshold * 1e9 > static_cast<double>(disk->free) &&
        ready(AlertRule::ID::diskFree, "", snapshot.uptime))
        fire(AlertTexts::disk(*rule->threshold, *disk, snapshot), snapshot.uptime, raised);
}

std::optional<Finding> AlertEngine::fix(const std::string& groupID, const Snapshot& snapshot,
                                        const Verdict& verdict)
{
    std::optional<Finding> answer;
    forEachFinding(verdict, [&](const Finding& finding) {
        if (!answer && finding.groupID == groupID && finding.rule == RuleID::cpuCulprit)
            answer = finding;
    });
    if (answer)
        return answer;

    auto group = std::find_if(snapshot.apps.begin(), snapshot.apps.end(),
                              [&](const AppGroup& candidate) { return candidate.id == groupID; });
    if (group == snapshot.apps.end() || group->processes.empty())
        return std::nullopt;
    // The emptiness test above makes front() valid. Exactly 25 is enough for a finding.
    const ProcessSample& first = group->processes.front();
    if (!first.cpuOfOneCore || *first.cpuOfOneCore < fixFrom)
        return std::nullopt;
    Finding made = Sentences::cpuFinding(*group, group->cpuShare, static_cast<int>(group->processes.size()),
                                         first, true, false, snapshot.uptime, HealthState::needsLook, snapshot);
    // Has to run before returning, because checkCPU chooses the caption by whether the finding
    // still has an action.
    QuitRights::withholdQuitFromOthers(made, snapshot);
    return made;
}

std::string AlertEngine::shortTitle(const FixAction& action)
{
    // Compares translated text, so the title must have been made in the language now in use;
    // otherwise the long title is returned.
    if (action.title == tr("Quit the Busy Tab"))
        return tr("Quit Tab");
    return action.title;
}

} // namespace quorvel
