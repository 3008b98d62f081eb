/*
 * Chooses menu items from the row's data alone. A row that qualifies starts with its quit items
 * and a separator; the shared reveal and copy items follow, and a group row ends with the history
 * item.
 */
#include "QuorvelApp/Screens/Apps/TableMenus.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::TableMenus {

namespace {

using Action = TableMenuItem::Action;

// Copy Info is added even without a path, so a separator placed before this call is never the last
// item.
void appendRevealAndCopy(std::vector<TableMenuItem>& items, bool hasPath)
{
    if (hasPath)
        items.push_back({Action::showInFiles, tr("Show in Finder")});
    items.push_back({Action::copyInfo, tr("Copy Info")});
}

} // namespace

std::vector<TableMenuItem> groupMenu(const AppGroup& group)
{
    std::vector<TableMenuItem> items;
    // All three conditions must hold. A group rated SafeToQuit::restarts still gets the quit
    // items, whereas processMenu withholds them for that rating.
    const bool quittable = group.kind == AppGroup::Kind::app && group.mainPID && group.safe.kind != SafeToQuit::no;
    if (quittable) {
        items.push_back({Action::quitApp, tr("Quit")});
        items.push_back({Action::forceQuitApp, tr("Force Quit\u2026")});
        items.push_back({Action::separator, {}});
    }
    appendRevealAndCopy(items, group.bundlePath.has_value());
    items.push_back({Action::showInHistory, tr("Show in History")});
    return items;
}

std::vector<TableMenuItem> processMenu(const ProcessSample& process, const GuideEntry* entry)
{
    std::vector<TableMenuItem> items;
    // Processes the app did not read itself belong to others: their figures came from the helper or ps.
    const bool guideAllows =
        entry == nullptr || (entry->safeToQuit != SafeToQuit::restarts && entry->safeToQuit != SafeToQuit::no);
    // Both tests must pass: a missing guide entry counts as permission, but a process from another
    // source still gets no Quit item.
    if (guideAllows && process.source == ProcessSample::Source::libproc) {
        items.push_back({Action::quitProcess, tr("Quit")});
        items.push_back({Action::separator, {}});
    }
    appendRevealAndCopy(items, process.path.has_value());
    return items;
}

// The guide is not consulted here: a libproc process rated SafeToQuit::restarts has no Quit item
// in processMenu but gets both quit items in this one.
std::vector<TableMenuItem> processesTableMenu(const ProcessSample& process)
{
    std::vector<TableMenuItem> items;
    if (process.source == ProcessSample::Source::libproc) {
        items.push_back({Action::technicalQuit, tr("Quit\u2026")});
        items.push_back({Action::technicalForceQuit, tr("Force Quit\u2026")});
        items.push_back({Action::separator, {}});
    }
    appendRevealAndCopy(items, process.path.has_value());
    return items;
}

} // namespace quorvel::TableMenus
