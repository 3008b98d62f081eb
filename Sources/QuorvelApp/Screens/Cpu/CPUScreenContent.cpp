/*
 * Turns a snapshot and the machine's core counts into the screen's sentences, shares, bars and
 * chart points, using free functions that keep no state. header() joins a status judged by the
 * total alone with title() and detail(), which both consult backgroundQueue() and topApp() and so
 * agree on the cause. isSplit() decides for the queue test and for the bars whether core values
 * can be told apart by kind. Nothing here sorts the groups: the texts hold only if the snapshot
 * lists the busiest first.
 */
#include "QuorvelApp/Screens/Cpu/CPUScreenContent.hpp"

#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/History/HistoryView.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>

namespace quorvel::cpuScreen {

namespace {

// An empty range gives 0 instead of a division by zero. The 0.0 start value makes the sum run in
// double.
double mean(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last)
{
    const auto count = std::distance(first, last);
    return count > 0 ? std::accumulate(first, last, 0.0) / double(count) : 0;
}

// Callers cut the values by position, efficiency cores first, so the number of values must match
// the machine exactly. With 10 efficiency cores of 12, 12 values can be split; 11 values, or none,
// are treated as one group.
bool isSplit(std::size_t coreValues, const MachineInfo& machine)
{
    const int e = machine.efficiencyCores;
    const int n = static_cast<int>(coreValues);
    return e > 0 && e < n && n == machine.coreCount;
}

std::vector<double> busiestFirst(std::vector<double> values)
{
    std::sort(values.begin(), values.end(), std::greater<>());
    return values;
}

// The order of the tests matters: missing data comes first, then a queue, which can build up while
// the total is low, and an app is named only from a total of 25 up.
std::string title(const Snapshot& snapshot, const MachineInfo& machine, bool hasData)
{
    const double total = snapshot.system.cpu.total;
    if (!hasData)
        return tr("Taking a first look at your CPU.");
    if (backgroundQueue(snapshot.system.cpu, machine))
        return tr("Background work is queuing up.");
    if (total < 25)
        return tr("Your Mac is quiet.");
    const AppGroup* top = topApp(snapshot.apps);
    // From 25 up, the 40 percent part is already at least 10 and sets the bar: a total of 50 asks
    // for an app at 20, a total of 80 for one at 32.
    if (top && top->cpuShare >= std::max(10.0, 0.4 * total)) {
        const std::string name = Phrases::shortName(top->name);
        return total >= 60 ? trf("Your Mac is busy, mostly because of %@.", name)
                           : trf("%@ is doing most of the work.", name);
    }
    if (total >= 60)
        return tr("Your Mac is busy, with no single app behind it.");
    return tr("Your Mac is working at an easy pace.");
}

std::string detail(const Snapshot& snapshot, const MachineInfo& machine, bool hasData)
{
    if (!hasData)
        return tr("This takes a few seconds.");
    if (backgroundQueue(snapshot.system.cpu, machine))
        return tr("The efficiency cores, where macOS runs background jobs, are full, so those jobs are waiting "
                  "their turn. Your own apps still have room on the performance cores.");
    const AppGroup* top = topApp(snapshot.apps);
    // Below 5 percent the leading app is not named, since it explains little of the load.
    std::string text = !top || top->cpuShare < 5
                           ? tr("No app is using more than a few percent.")
                           : trf("%@ is using %@ of your Mac.", Phrases::shortName(top->name),
                                 Format::percent(top->cpuShare, false));
    const double unattributed = snapshot.unattributedCPU();
    // At most one sentence is added. A known normal activity wins over the short tasks, and only
    // the first such activity is mentioned.
    if (!snapshot.normalBusy.empty())
        text += " " + trf("%@, which is normal and stops on its own.", snapshot.normalBusy.front().title);
    else if (unattributed >= 20)
        text += " " + trf("About %lld%% is from short tasks that start and finish in seconds.",
                          wholeNumber::rounded(unattributed));
    return text;
}

} // namespace

// Returns a pointer into the given vector, or null when it holds only system groups or nothing.
// The pointer must not outlive the vector.
const AppGroup* topApp(const std::vector<AppGroup>& apps)
{
    for (const AppGroup& group : apps)
        if (group.kind != AppGroup::Kind::macOS)
            return &group;
    return nullptr;
}

// With 4 efficiency cores of 8 at 95, 92, 90 and 91, the first mean is 92; performance cores at
// 20, 30, 10 and 40 give 25. The load must then be above 16, and exactly 16 is not enough.
// isSplit() ensures that neither half is empty.
bool backgroundQueue(const CPUSample& cpu, const MachineInfo& machine)
{
    const std::vector<double>& cores = cpu.perCore;
    if (!isSplit(cores.size(), machine))
        return false;
    const auto efficiencyEnd = cores.begin() + machine.efficiencyCores;
    return mean(cores.begin(), efficiencyEnd) >= 90 && mean(efficiencyEnd, cores.end()) < 50 &&
           cpu.load1 > 2.0 * double(cores.size());
}

PartHeaderContent header(const Snapshot& snapshot, const MachineInfo& machine, bool hasData)
{
    const double total = snapshot.system.cpu.total;
    PartHeaderContent content;
    // The comma joins two assignments into the single statement that a branch without braces can
    // hold. The limits 25 and 60 also appear in title(), so both places have to change together.
    if (!hasData)
        content.status = tr("Checking"), content.tone = Tone::mute;
    else if (total >= 60)
        content.status = tr("Busy"), content.tone = Tone::warn;
    else if (total >= 25)
        content.status = tr("Normal"), content.tone = Tone::ok;
    else
        content.status = tr("Quiet"), content.tone = Tone::ok;
    content.title = title(snapshot, machine, hasData);
    content.detail = detail(snapshot, machine, hasData);
    return content;
}

std::string coresLine(const MachineInfo& machine)
{
    // The breakdown needs both kinds of core; with either count at zero, only the total is given.
    if (machine.performanceCores > 0 && machine.efficiencyCores > 0)
        return trf("%lld cores \u00B7 %lld performance, %lld efficiency", machine.coreCount,
                   machine.performanceCores, machine.efficiencyCores);
    return trf("%lld cores", machine.coreCount);
}

NowShares nowShares(const Snapshot& snapshot)
{
    NowShares shares;
    for (const AppGroup& group : snapshot.apps) {
        // Unknown groups count as apps, and every remaining kind counts as the system, so each
        // group lands in exactly one share.
        if (group.kind == AppGroup::Kind::app || group.kind == AppGroup::Kind::unknown)
            shares.apps += group.cpuShare;
        else
            shares.system += group.cpuShare;
    }
    // What the total holds beyond the groups: 40 - 22 - 13 leaves 5. When the groups add up to
    // more than the total, the result stops at 0.
    shares.shortTasks = std::max(0.0, snapshot.system.cpu.total - shares.apps - shares.system);
    return shares;
}

std::string loadSentence(double load1, int coreCount)
{
    const std::string load = Format::oneDecimalIn(load1, Format::locale());
    // Compares the unrounded load, and a load equal to the core count still means no waiting: with
    // 8 cores, 8.0 takes this branch and 8.1 the next.
    if (load1 <= double(coreCount))
        return trf("Load %@: about %lld tasks want a core at once, and this Mac has %lld. Nothing is waiting.", load,
                   wholeNumber::rounded(load1), coreCount);
    return trf("Load %@: more tasks want a core than the %lld this Mac has, so some are waiting their turn.", load,
               coreCount);
}

// For values 10, 90, 40, 60 with 2 efficiency cores of 4, the first group is 60, 40 and the
// efficiency group 90, 10. Sorting works on copies, so the snapshot keeps its core order, which
// backgroundQueue() relies on.
CoreBars coreBars(const std::vector<double>& perCore, const MachineInfo& machine)
{
    if (!isSplit(perCore.size(), machine))
        return {busiestFirst(perCore), {}};
    const auto efficiencyEnd = perCore.begin() + machine.efficiencyCores;
    return {busiestFirst({efficiencyEnd, perCore.end()}), busiestFirst({perCore.begin(), efficiencyEnd})};
}

std::string coresCaption(const CoreBars& bars, const MachineInfo& machine)
{
    if (bars.split())
        return trf("Heavy work goes to the %@ performance cores. Background work runs on the efficiency cores to "
                   "save battery.",
                   HistoryView::word(machine.performanceCores));
    return tr("Each bar is one core. macOS spreads work across them.");
}

// In a track of 96, a value of 50 fills 48, 5 would fill 4.8 and is raised to 8, and 120 is cut to
// 96. A value that is not finite counts as 0. The track height is applied last, so it wins even in
// a track lower than 8.
double coreBarHeight(double value, double trackHeight)
{
    const double share = std::isfinite(value) ? value : 0;
    return std::min(trackHeight, std::max(8.0, share / 100 * trackHeight));
}

// The rows keep pointers to the groups, so the vector must outlive them.
std::vector<AppRow> usingTheMost(const std::vector<AppGroup>& apps)
{
    std::vector<AppRow> rows;
    for (const AppGroup& group : apps) {
        if (rows.size() == 4)
            break;
        rows.push_back({&group, group.doing, Format::percent(group.cpuShare, true)});
    }
    return rows;
}

std::string loadExplainer(int coreCount)
{
    return trf("Load is how much work wants a core at once. Under %lld on this Mac means nothing is stuck in a "
               "queue.",
               coreCount);
}

std::string loadKey(std::string_view range, int historyTick, const AppGroup* top)
{
    // Without a top app the key ends in a dash, as in "x-7-", so an app appearing or vanishing
    // changes it as well.
    return std::string(range) + "-" + std::to_string(historyTick) + "-" + (top ? top->id : std::string());
}

std::vector<SeriesPoint> featuredShares(const std::vector<SeriesPoint>& cpuSeconds,
                                        const std::vector<RecordedMinutes>& recorded, double bucket, int cores)
{
    // Looked up by exact start time, so both inputs must come from queries with the same bucket
    // edges. If a start occurs twice, the later entry wins.
    std::map<double, long long> minutesAt;
    for (const RecordedMinutes& entry : recorded)
        minutesAt[entry.start] = entry.minutes;
    const double coreCount = std::max(cores, 1);
    std::vector<SeriesPoint> shares;
    shares.reserve(cpuSeconds.size());
    for (const SeriesPoint& point : cpuSeconds) {
        const auto found = minutesAt.find(point.date);
        // With a bucket of 300 seconds, 8 cores and 2 recorded minutes, 96 CPU seconds are 96 /
        // (120 * 8) = 10 percent; the full length would give 4. Recorded time is capped at the
        // bucket's length, which must be above zero.
        const double seconds = found != minutesAt.end() && found->second > 0
                                   ? std::min(double(found->second) * 60, bucket)
                                   : bucket;
        shares.push_back({point.date, std::min(100.0, point.value / (seconds * coreCount) * 100)});
    }
    return shares;
}

} // namespace quorvel::cpuScreen
