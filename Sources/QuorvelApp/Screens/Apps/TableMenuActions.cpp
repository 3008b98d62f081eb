/*
 * Builds a popup menu from a list of items and maps a chosen item to at most one call on the app
 * model. Each menu action holds its own copies of the group and process, so a choice acts on the
 * row as it was when the menu was built, even if the table has refreshed since. The app model
 * itself is held by reference.
 */
#include "QuorvelApp/Screens/Apps/TableMenuActions.hpp"

#include "QuorvelApp/Design/MenuPalette.hpp"
#include "QuorvelApp/Model/AppModel.hpp"

#include <QMenu>

namespace quorvel::TableMenuActions {

void run(AppModel& model, TableMenuItem::Action action, const AppGroup& group,
         const std::optional<ProcessSample>& process)
{
    using Action = TableMenuItem::Action;
    switch (action) {
    case Action::quitApp:
        model.quit(group, std::nullopt, false);
        break;
    case Action::forceQuitApp:
        model.forceQuit(group);
        break;
    case Action::quitProcess:
        // Without a process the process-only actions do nothing.
        if (process)
            model.quit(*process, group);
        break;
    case Action::technicalQuit:
    case Action::technicalForceQuit:
        if (process)
            model.technicalQuit(*process, group, action == Action::technicalForceQuit);
        break;
    case Action::showInFiles:
        // A process row reveals its own path and does not fall back to the group's bundle when
        // that path is absent.
        if (const std::optional<std::string>& path = process ? process->path : group.bundlePath)
            model.reveal(*path);
        break;
    case Action::copyInfo:
        if (process)
            model.copyInfo(*process);
        else
            model.copyInfo(group);
        break;
    case Action::showInHistory:
        model.setScreen(Screen::history);
        break;
    case Action::separator:
        break;
    }
}

QMenu* menu(AppModel& model, const std::vector<TableMenuItem>& items, const AppGroup& group,
            const std::optional<ProcessSample>& process, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setPalette(menuPalette(parent != nullptr ? appearanceOf(parent) : applicationAppearance()));
    for (const TableMenuItem& item : items) {
        if (item.action == TableMenuItem::Action::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.title));
        // The model is the connection's context, so the handler is dropped with it and its
        // captured reference is not used afterwards. Only the action kind is captured, as the item
        // belongs to the caller's vector.
        QObject::connect(action, &QAction::triggered, &model,
                         [&model, kind = item.action, group, process] { run(model, kind, group, process); });
    }
    return menu;
}

void exec(AppModel& model, const std::vector<TableMenuItem>& items, const AppGroup& group,
          const std::optional<ProcessSample>& process, QPoint globalPosition, QWidget* parent)
{
    QMenu* shown = menu(model, items, group, process, parent);
    // popup returns at once, so the menu outlives this call; this attribute frees it on closing
    // instead of leaving it with its parent.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPosition);
}

} // namespace quorvel::TableMenuActions
