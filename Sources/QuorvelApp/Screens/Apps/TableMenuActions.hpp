#pragma once
// Runs what a context-menu item of the tables asks of the app model, and shows such a menu.

#include "QuorvelApp/Screens/Apps/TableMenus.hpp"

#include <QPoint>

#include <optional>

class QMenu;
class QWidget;

namespace quorvel {

class AppModel;

namespace TableMenuActions {

// `process` is absent for a group row's menu.
void run(AppModel& model, TableMenuItem::Action action, const AppGroup& group,
         const std::optional<ProcessSample>& process);
// The menu of `items`; each item runs its action with the row's copies.
QMenu* menu(AppModel& model, const std::vector<TableMenuItem>& items, const AppGroup& group,
            const std::optional<ProcessSample>& process, QWidget* parent);
// Shows that menu at a screen position and deletes it afterwards.
void exec(AppModel& model, const std::vector<TableMenuItem>& items, const AppGroup& group,
          const std::optional<ProcessSample>& process, QPoint globalPosition, QWidget* parent);

} // namespace TableMenuActions

} // namespace quorvel
