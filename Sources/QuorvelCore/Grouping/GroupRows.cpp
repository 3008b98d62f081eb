// The four row builders of the grouper: sums of the members' use, the main process and safe-to-quit.

#include "QuorvelCore/Grouping/Grouper.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Model/Traffic.hpp"

#include <algorithm>

namespace quorvel {

// Gives the row its identity and an idle state; the totals are left for fill() and the activity
// text for describe().
AppGroup Grouper::startingRow(std::string id, std::string name, AppGroup::Kind kind)
{
    AppGroup row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.kind = kind;
    row.isIdle = true;
    return row;
}

// Copies the members into the row, busiest first, and adds up their use. It adds to whatever the
// row holds, so it must run once on a fresh row. The returned pointers refer to the callers'
// samples, not to the copies in row.processes, and their order is what describe() and the guide
// lookups depend on.
Grouper::Members Grouper::fill(AppGroup& row, const Members& members)
{
    // Sorted by values read once into one array, instead of reaching into two processes per comparison.
    struct Place {
        double cpu;
        std::uint64_t memory;
        const ProcessSample* process;
    };
    std::vector<Place> order;
    order.reserve(members.size());
    // A process with no CPU reading gets -1, so it sorts after those measured at 0.
    for (const ProcessSample* member : members)
        order.push_back({member->cpuOfOneCore.value_or(-1), member->memory().value_or(0), member});
    // The sort is stable, so members equal in both CPU and memory keep the order they came in.
    std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
        if (a.cpu != b.cpu)
            return a.cpu > b.cpu;
        return a.memory > b.memory;
    });
    row.processes.reserve(order.size());
    Members ordered;
    ordered.reserve(order.size());
    for (const Place& place : order) {
        row.processes.push_back(*place.process);
        ordered.push_back(place.process);
    }
    for (const ProcessSample* pointer : members) {
        const ProcessSample& member = *pointer;
        row.cpuShare += member.cpuShare.value_or(0);
        row.cpuOfOneCore += member.cpuOfOneCore.value_or(0);
        row.memory += member.memory().value_or(0);
        row.memoryIsApproximate = row.memoryIsApproximate || member.memoryIsApproximate();
        // The optional totals stay empty until a member has a reading, which keeps "not measured"
        // apart from 0. Readings of none, 1.5 and 0.5 give 2.0.
        if (member.watts)
            row.watts = row.watts.value_or(0) + *member.watts;
        if (member.gpuPercent)
            row.gpuPercent = row.gpuPercent.value_or(0) + *member.gpuPercent;
        row.diskWriteBps += member.diskWriteBps.value_or(0);
        // The incoming rate decides for both directions: a member without it adds nothing to the
        // outgoing total either.
        if (member.netInBps) {
            row.netInBps = row.netInBps.value_or(0) + *member.netInBps;
            row.netOutBps = row.netOutBps.value_or(0) + member.netOutBps.value_or(0);
        }
    }
    // The members' shares are summed, so two at 70 would give 140; the row stops at 100.
    if (row.gpuPercent)
        row.gpuPercent = std::min(*row.gpuPercent, 100.0);
    return ordered;
}

// Needs the totals from fill(), the list it returned and, for an app, mainPID already set. One
// process that stands out is named first; only without one does the text describe the row as a
// whole.
void Grouper::describe(AppGroup& row, const Members& ordered) const
{
    // The data the row moves counts as much as its CPU: a copy or a download at little CPU is not idle.
    double disk = 0, network = 0;
    const ProcessSample* mover = nullptr; // the busiest process by CPU among those moving data at a busy rate
    for (const ProcessSample* member : ordered) {
        disk += Traffic::disk(*member);
        network += Traffic::network(*member);
        // The list is in CPU order, so the first match is the busiest mover. The loop runs on
        // because the sums need every member.
        if (!mover && Traffic::of(*member) == Traffic::Level::busy)
            mover = member;
    }
    // Judged on the sums, so members that are each quiet can together keep the row from being
    // idle.
    const Traffic::Level traffic = Traffic::level(disk, network);
    row.isIdle = row.cpuOfOneCore < Phrases::idleBelow && traffic == Traffic::Level::quiet;

    const ProcessSample* busiest = ordered.empty() ? nullptr : ordered.front();
    // The front has the highest CPU, so if it is below the limit no other member reaches it, and
    // the mover, if there is one, takes its place.
    if (!busiest || !busiest->cpuOfOneCore || *busiest->cpuOfOneCore < Phrases::busyAbove)
        busiest = mover;
    if (busiest) {
        if (const GuideMatch* found = matchOf(*busiest))
            row.doing = Phrases::doing(found->entry, row.name);
        else if (row.mainPID && *row.mainPID == busiest->pid)
            row.doing = tr("Working");
        else
            row.doing = tr("A helper is busy");
        return;
    }
    // No single process stands out from here on. The row can still be busy when small shares add
    // up past the limit.
    if (row.isIdle)
        row.doing = tr("Idle");
    else if (row.cpuOfOneCore >= Phrases::busyAbove || traffic == Traffic::Level::busy)
        row.doing = tr("Busy across several helpers");
    else
        row.doing = tr("Lightly active");
}

// The main process is found before the verdict and before describe(), since both use mainPID.
// Without a bundle ID the row's id is made from the path.
AppGroup Grouper::appGroup(const std::string& path, const BundleInfo& info, const Members& members) const
{
    AppGroup row =
        startingRow(info.bundleID ? *info.bundleID : "app:" + path, info.name, AppGroup::Kind::app);
    row.bundlePath = path;
    row.bundleID = info.bundleID;
    Members ordered = fill(row, members);

    // The main process: the first at the main executable, else the lowest process id directly at a main
    // executable of the app.
    std::optional<std::string> mainExecutable = rules->mainExecutable(path, info);
    for (const ProcessSample* member : members)
        if (member->path == mainExecutable) {
            row.mainPID = member->pid;
            break;
        }
    // Runs only when the first search found nothing. Taking the lowest process id makes the choice
    // independent of the members' order.
    if (!row.mainPID)
        for (const ProcessSample* member : members)
            if (member->path && rules->isMainExecutable(*member->path, path) &&
                (!row.mainPID || member->pid < *row.mainPID))
                row.mainPID = member->pid;

    // The verdict comes from the guide entry of the main process, then from the table by bundle
    // ID, and is saveFirst if neither knows the app.
    std::optional<SafeToQuit> kind;
    if (row.mainPID) {
        // mainPID was taken from one of these members, so the search always finds it and the
        // result can be dereferenced without a check.
        auto main = std::find_if(members.begin(), members.end(),
                                 [&](const ProcessSample* member) { return member->pid == *row.mainPID; });
        if (const GuideMatch* found = matchOf(**main))
            kind = found->entry.safeToQuit;
    }
    if (!kind && info.bundleID)
        if (auto listed = safeByBundleID.find(*info.bundleID); listed != safeByBundleID.end())
            kind = listed->second;
    row.safe = SafeVerdict{kind.value_or(SafeToQuit::saveFirst), label(kind.value_or(SafeToQuit::saveFirst))};
    describe(row, ordered);
    return row;
}

AppGroup Grouper::subsystemGroup(const std::string& name, const Members& members) const
{
    AppGroup row = startingRow("macos." + name, name, AppGroup::Kind::subsystem);
    row.caption = tr("part of macOS");
    Members ordered = fill(row, members);
    SafeToQuit kind = SafeToQuit::restarts;
    // The list is busiest first, so the matched member using the most CPU decides the verdict.
    // With no match it stays at restarts.
    for (const ProcessSample* process : ordered)
        if (const GuideMatch* found = matchOf(*process)) {
            kind = found->entry.safeToQuit;
            break;
        }
    row.safe = SafeVerdict{kind, label(kind)};
    describe(row, ordered);
    return row;
}

AppGroup Grouper::executableGroup(const std::string& path, const std::string& name,
                                  const Members& members) const
{
    // The path goes into the id so that two executables with the same name get separate rows; the
    // name stands in when the path is empty.
    AppGroup row = startingRow("exe:" + (path.empty() ? name : path), name, AppGroup::Kind::unknown);
    Members ordered = fill(row, members);
    row.safe = SafeVerdict{std::nullopt, tr("Not sure")};
    // The first match in CPU order gives both the name and the verdict; without one the row keeps
    // the given name and "Not sure".
    for (const ProcessSample* process : ordered)
        if (const GuideMatch* found = matchOf(*process)) {
            row.name = found->entry.displayName;
            row.safe = SafeVerdict{found->entry.safeToQuit, label(found->entry.safeToQuit)};
            break;
        }
    // Comes after the guide lookup because describe() puts row.name into the activity text and
    // should see the guide's name.
    describe(row, ordered);
    return row;
}

AppGroup Grouper::macOSGroup(const Members& members) const
{
    AppGroup row = startingRow("macos", tr("macOS"), AppGroup::Kind::macOS);
    // The order is not needed, as this row skips describe() and has a fixed text.
    fill(row, members);
    row.safe = SafeVerdict{std::nullopt, tr("Mostly no")};
    row.doing = tr("Your Mac's own work");
    // Undoes the idle state from startingRow(), which describe() would otherwise have settled.
    row.isIdle = false;
    return row;
}

} // namespace quorvel
