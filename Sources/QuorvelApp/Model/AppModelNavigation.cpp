// Sorting, the process panel's subject, the sidebar's readings and the selection asked for at launch.

#include "QuorvelApp/Model/AppModel.hpp"

#include "QuorvelCore/Format/Format.hpp"

#include <cmath>

#include <unicode/unistr.h>

namespace quorvel {

namespace {

// Case folding goes through ICU, so non-ASCII names compare too: "Straße" and "STRASSE" both
// become "strasse". The result is for comparing, not for display.
std::string lowercased(const std::string& text)
{
    std::string folded;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(folded);
    return folded;
}

Tone tone(HealthState state)
{
    switch (state) {
    case HealthState::allGood:
        return Tone::ok;
    case HealthState::needsLook:
        return Tone::warn;
    case HealthState::actNow:
        return Tone::bad;
    }
    // Reached only when the value is none of the three states above.
    return Tone::mute;
}

} // namespace

void AppModel::toggleSort(SortColumn column)
{
    // The current column only flips its direction; a new column begins in the direction
    // startsAscending gives it.
    if (column == sortColumn_) {
        setSortAscending(!sortAscending_);
        return;
    }
    setSortColumn(column);
    setSortAscending(startsAscending(column));
}

// Resolves the selection against the current data on each call, so a process or group that can no
// longer be found gives an absent result. The last field is true when a whole group is selected.
std::optional<SelectedSubject> AppModel::selectedSubject() const
{
    if (!selection_)
        return std::nullopt;
    if (const ProcessKey* key = selection_->processKey()) {
        auto found = process(*key);
        if (!found)
            return std::nullopt;
        return SelectedSubject{found->first, found->second, false};
    }
    auto row = group(*selection_->groupID());
    if (!row || row->processes.empty())
        return std::nullopt;
    // The empty check above makes front() valid. The first process stands in unless an app's main
    // process is listed: with pids 40, 52 and 61, a main pid of 52 picks 52, while 99 leaves 40.
    const ProcessSample* representative = &row->processes.front();
    if (row->kind == AppGroup::Kind::app && row->mainPID) {
        for (const ProcessSample& candidate : row->processes)
            if (candidate.pid == *row->mainPID) {
                representative = &candidate;
                break;
            }
    }
    return SelectedSubject{*representative, *row, true};
}

SidebarAccessory AppModel::sidebarAccessory(Screen screen) const
{
    // Before there is data, every screen shows nothing instead of a misleading zero.
    if (!hasData_)
        return SidebarAccessory::none();
    const SystemSample& system = snapshot().system;
    switch (screen) {
    case Screen::overview:
        return SidebarAccessory::dot(tone(verdict().state));
    case Screen::apps:
        return SidebarAccessory::value(std::to_string(snapshot().apps.size()));
    case Screen::alerts: {
        int unread = unreadAlerts();
        return unread >= 1 ? SidebarAccessory::badge(unread) : SidebarAccessory::none();
    }
    case Screen::cpu:
        return SidebarAccessory::value(Format::percent(system.cpu.total, false));
    case Screen::memory:
        return SidebarAccessory::value(Format::memory(system.memory.used));
    case Screen::battery:
        if (!system.battery)
            return SidebarAccessory::none();
        return SidebarAccessory::value(Format::percent(system.battery->percent, false));
    case Screen::heat:
        if (!system.heat.cpuCelsius)
            return SidebarAccessory::none();
        // Rounds to the nearest whole degree, halves away from zero, so 61.5 shows as 62°.
        return SidebarAccessory::value(std::to_string(static_cast<long long>(std::round(*system.heat.cpuCelsius))) +
                                       "\u00B0");
    case Screen::storage:
        if (!system.disk)
            return SidebarAccessory::none();
        return SidebarAccessory::value(Format::disk(system.disk->free));
    case Screen::network:
        if (!system.network)
            return SidebarAccessory::none();
        // Shows the busier direction, not the sum: 300 in and 1200 out reads as 1200.
        return SidebarAccessory::value(Format::rate(std::max(system.network->inBps, system.network->outBps)));
    case Screen::graphics:
        if (!system.gpu)
            return SidebarAccessory::none();
        return SidebarAccessory::value(Format::percent(system.gpu->percent, false));
    case Screen::startup:
        // An unknown count shows nothing, while a known count of zero shows "0".
        if (!startupCount_)
            return SidebarAccessory::none();
        return SidebarAccessory::value(std::to_string(*startupCount_));
    default:
        return SidebarAccessory::none();
    }
}

void AppModel::applyPendingSelection()
{
    // The name stays pending until data exists and something matches, so a later call can try
    // again.
    if (!pendingSelectionName_ || !hasData_)
        return;
    const std::string wanted = lowercased(*pendingSelectionName_);
    // Groups are searched in full first, so a group wins over a process of the same name.
    for (const AppGroup& row : snapshot().apps) {
        if (lowercased(row.name) == wanted) {
            // Clearing the name makes this a one-time selection; later calls leave the user's own
            // choice alone.
            pendingSelectionName_.reset();
            setSelection(Selection::group(row.id));
            return;
        }
    }
    for (const AppGroup& row : snapshot().apps) {
        for (const ProcessSample& process : row.processes) {
            // Unlike group names, process names must match exactly, including case.
            if (process.name == *pendingSelectionName_) {
                pendingSelectionName_.reset();
                auto expanded = expanded_;
                expanded.insert(row.id);
                setExpanded(std::move(expanded));
                setSelection(Selection::process(process.id()));
                return;
            }
        }
    }
}

// Mode, tab and search are reset before the screen changes, so an old filter does not carry over.
// A process given without its group changes no selection, because its row could not be expanded.
void AppModel::showInApps(const std::optional<std::string>& groupID, const std::optional<ProcessKey>& process)
{
    setAppsMode(AppsMode::apps);
    setCardTab(CardTab::plain);
    setSearch("");
    if (process && groupID) {
        auto expanded = expanded_;
        expanded.insert(*groupID);
        setExpanded(std::move(expanded));
        setSelection(Selection::process(*process));
    } else if (groupID) {
        setSelection(Selection::group(*groupID));
    }
    setScreen(Screen::apps);
    closePopover();
    openMainWindow();
}

} // namespace quorvel
