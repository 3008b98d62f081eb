/*
 * Turns a table row into the texts and flags of its cells, without drawing anything. cells() picks
 * a builder by the row's kind; process rows then go through doing(), memoryText() and childSafe(),
 * while group rows mostly take over what the group already holds. Readings that are absent become
 * an en dash, so they differ from a measured zero. spokenLabel() reads the finished cells, which
 * keeps the spoken row equal to the shown one.
 */
#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Model/Traffic.hpp"

namespace quorvel::AppsTable {

namespace {

// A measured 0 goes through the formatter; the dash is for no reading at all.
std::string energyText(const std::optional<double>& watts)
{
    return watts ? Format::watts(*watts) : std::string(enDash);
}

// What tells the row apart first, then the caption or count it shows anyway.
std::string joinedSecondary(const std::string& distinction, const std::string& secondary)
{
    if (distinction.empty() || secondary.empty())
        return distinction.empty() ? secondary : distinction;
    return distinction + " \u00B7 " + secondary;
}

// A caption wins over the process count, and a group of one process without a caption has neither.
// A distinction goes in front: "A" with three processes gives "A · 3".
Cells groupCells(const AppGroup& group, const std::string& distinction)
{
    Cells cells;
    cells.name = group.name;
    if (group.caption)
        cells.secondary = *group.caption;
    else if (group.processes.size() >= 2)
        cells.secondary = trf("%lld", static_cast<long long>(group.processes.size()));
    cells.secondary = joinedSecondary(distinction, cells.secondary);
    cells.doing = group.doing;
    cells.idle = group.isIdle;
    cells.cpu = Format::percent(group.cpuShare, true);
    cells.memory = (group.memoryIsApproximate ? "\u2248" : "") + Format::memory(group.memory);
    cells.energy = energyText(group.watts);
    cells.safe = SafeWord{group.safe.kind, group.safe.label};
    return cells;
}

// The guide's display name replaces the raw process name when there is an entry. The idle flag
// stays false here, since it greys group rows only.
Cells processCells(const ProcessSample& process, const AppGroup& group, const GuideEntry* entry, bool culprit,
                   const std::string& distinction)
{
    Cells cells;
    cells.name = entry != nullptr ? entry->displayName : process.name;
    cells.secondary = distinction;
    cells.doing = doing(process, entry, group);
    cells.cpu = process.cpuShare ? Format::percent(*process.cpuShare, true) : std::string(enDash);
    cells.memory = memoryText(process);
    cells.energy = energyText(process.watts);
    cells.safe = childSafe(entry, process, group);
    cells.culprit = culprit;
    return cells;
}

// Secondary text and safe word stay unset: the row stands for several processes and has no single
// answer. One helper has its own phrase because the plural format would read wrongly.
Cells restCells(const Row& row)
{
    Cells cells;
    cells.name = row.count == 1 ? tr("1 more helper") : trf("%lld more helpers", static_cast<long long>(row.count));
    cells.doing = trf("The rest of %@", row.group->name);
    cells.cpu = Format::percent(row.cpu, true);
    cells.memory = Format::memory(row.memory);
    cells.energy = energyText(row.watts);
    return cells;
}

} // namespace

std::string memoryText(const ProcessSample& process)
{
    if (process.footprint)
        return Format::memory(*process.footprint);
    if (process.rssApprox)
        return "\u2248" + Format::memory(*process.rssApprox);
    return enDash;
}

// CPU is looked at first: without a reading the word is "Just started", even if traffic is known.
std::string doing(const ProcessSample& process, const GuideEntry* entry, const AppGroup& group)
{
    if (!process.cpuOfOneCore)
        return tr("Just started");
    // Moving data counts as much as CPU: a copy or a download at little CPU is not idle.
    const double cpu = *process.cpuOfOneCore;
    const Traffic::Level traffic = Traffic::of(process);
    // Either signal is enough for busy, but idle needs both to be low. A process at zero CPU with
    // busy traffic therefore gets the working phrase. A CPU exactly at busyAbove is busy, and one
    // exactly at idleBelow is no longer idle.
    if (cpu >= Phrases::busyAbove || traffic == Traffic::Level::busy)
        return entry != nullptr ? Phrases::doing(*entry, group.name) : tr("Working");
    if (cpu < Phrases::idleBelow && traffic == Traffic::Level::quiet)
        return tr("Idle");
    return tr("Lightly active");
}

// The tests run from the most specific down. The group's main process repeats the group's answer
// before the guide is asked, so the two rows cannot contradict each other.
SafeWord childSafe(const GuideEntry* entry, const ProcessSample& process, const AppGroup& group)
{
    const bool isApp = group.kind == AppGroup::Kind::app;
    if (group.mainPID && *group.mainPID == process.pid)
        return {group.safe.kind, group.safe.label};
    // Without a guide entry, a process of an app gets the cautious "Save first"; elsewhere the
    // word has no kind and is drawn as grey text.
    if (entry == nullptr)
        return isApp ? SafeWord{SafeToQuit::saveFirst, tr("Save first")} : SafeWord{std::nullopt, tr("Not sure")};
    switch (entry->safeToQuit) {
    case SafeToQuit::yes:
        return {SafeToQuit::yes, tr("Yes")};
    case SafeToQuit::saveFirst:
        return {SafeToQuit::saveFirst, tr("Save first")};
    case SafeToQuit::restarts:
        if (isApp)
            return {SafeToQuit::restarts, trf("%@ restarts it", Phrases::shortName(group.name))};
        return {SafeToQuit::restarts, tr("No, it restarts")};
    case SafeToQuit::no:
        break;
    }
    return {SafeToQuit::no, tr("Don't quit")};
}

Tone tone(SafeToQuit kind)
{
    switch (kind) {
    case SafeToQuit::yes:
        return Tone::ok;
    case SafeToQuit::saveFirst:
        return Tone::warn;
    case SafeToQuit::restarts:
        return Tone::mute;
    case SafeToQuit::no:
        break;
    }
    return Tone::bad;
}

// Which pointers must be set depends on the kind: a group row and a rest row need their group, a
// child row needs both process and group. They are followed here without a test.
Cells cells(const Row& row, const GuideEntry* entry, bool culprit, const std::string& distinction)
{
    switch (row.kind) {
    case Row::Kind::group:
        return groupCells(*row.group, distinction);
    case Row::Kind::child:
        return processCells(*row.process, *row.group, entry, culprit, distinction);
    case Row::Kind::rest:
        break;
    }
    return restCells(row);
}

std::string spokenLabel(const Cells& cells)
{
    std::string label;
    // An absent safe word enters the list as a null pointer and is skipped like an empty text.
    // "Helper", no secondary and "Idle" give "Helper, Idle", with no doubled comma. The idle and
    // culprit flags are not spoken.
    for (const std::string* text : {&cells.name, &cells.secondary, &cells.doing, &cells.cpu, &cells.memory,
                                     &cells.energy, cells.safe ? &cells.safe->word : nullptr}) {
        if (text == nullptr || text->empty())
            continue;
        if (!label.empty())
            label += ", ";
        label += *text;
    }
    return label;
}

} // namespace quorvel::AppsTable
