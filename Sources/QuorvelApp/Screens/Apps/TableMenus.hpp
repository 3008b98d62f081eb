#pragma once
// Which items the context menus of the two tables offer, in order. The menus only choose the items; what
// each one does (asking first, refusing with a reason, measuring a fix) is the app model's business.

#include "QuorvelCore/Guide/GuideEntry.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <string>
#include <vector>

namespace quorvel {

struct TableMenuItem {
    enum class Action {
        quitApp,          // AppModel::quit(group, none, false)
        forceQuitApp,     // AppModel::forceQuit(group)
        quitProcess,      // AppModel::quit(process, group)
        technicalQuit,    // AppModel::technicalQuit(process, group, false)
        technicalForceQuit, // AppModel::technicalQuit(process, group, true)
        separator,
        showInFiles,      // reveal the bundle path or the executable
        copyInfo,
        showInHistory,
    };
    Action action = Action::separator;
    std::string title;
    friend bool operator==(const TableMenuItem&, const TableMenuItem&) = default;
};

namespace TableMenus {

// A group row of the apps table.
std::vector<TableMenuItem> groupMenu(const AppGroup& group);
// A process row of the apps table; `entry` is its guide entry, if any.
std::vector<TableMenuItem> processMenu(const ProcessSample& process, const GuideEntry* entry);
// A row of the processes table.
std::vector<TableMenuItem> processesTableMenu(const ProcessSample& process);

} // namespace TableMenus

} // namespace quorvel
