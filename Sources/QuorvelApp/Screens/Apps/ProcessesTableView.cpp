/*
 * Joins the header, the list, the entry model and the delegate to the app model. Sorting and
 * clicking only change the app model; its signals then call refresh, which builds the entries
 * anew. Width is handled apart from that: a resize of the list's viewport calls relayout, which
 * works out the columns and gives them to the delegate and the header.
 */
#include "QuorvelApp/Screens/Apps/ProcessesTableView.hpp"

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/ProcessesTableDelegate.hpp"
#include "QuorvelApp/Screens/Apps/ProcessesTableModel.hpp"
#include "QuorvelApp/Screens/Apps/TableColumns.hpp"
#include "QuorvelApp/Screens/Apps/TableHeader.hpp"
#include "QuorvelApp/Screens/Apps/TableListView.hpp"
#include "QuorvelApp/Screens/Apps/TableMenuActions.hpp"
#include "QuorvelApp/Screens/Apps/UserNames.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

ProcessesTableView::ProcessesTableView(AppModel& model, QWidget* parent, UserNames* users)
    : QWidget(parent), model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    header_ = new TableHeader;
    header_->onSort = [this](SortColumn sort) { model_.toggleSort(sort); };
    column->addWidget(header_);
    list_ = new TableListView;
    entries_ = new ProcessesTableModel(this);
    delegate_ = new ProcessesTableDelegate(model_, *entries_, users ? *users : UserNames::shared(), this);
    // The spoken text comes from the delegate because it holds the user names, which the entry
    // model does not.
    entries_->describe = [this](const ProcessesTable::Entry& entry) { return delegate_->accessibleText(entry); };
    list_->setModel(entries_);
    list_->setItemDelegate(delegate_);
    list_->setAccessibleName(QString::fromStdString(quorvel::tr("All Processes")));
    // The position is dropped: the whole row is one target, and activating a row does the same as
    // clicking it.
    list_->onClick = [this](int row, QPoint) { click(row); };
    list_->onActivate = [this](int row) { click(row); };
    list_->onContextMenu = [this](int row, QPoint position) { contextMenu(row, position); };
    // The viewport is watched rather than this widget because the columns are fitted to its width,
    // which can change while the widget keeps its size, as when the margins change.
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);

    for (auto signal : {&AppModel::snapshotChanged, &AppModel::searchChanged, &AppModel::selectionChanged,
                        &AppModel::sortChanged})
        connect(&model_, signal, this, [this] { refresh(); });
    // The columns must exist before refresh, which passes the delegate's columns on to the header.
    relayout();
    refresh();
}

const std::vector<ProcessesTable::Entry>& ProcessesTableView::entries() const
{
    return entries_->entries();
}

void ProcessesTableView::refresh()
{
    using namespace TableColumns;
    // The right margin depends on whether anything is selected. Changing it can resize the
    // viewport, and the event filter then fits the columns again.
    layout()->setContentsMargins(insetLeft, insetTop, model_.selection() ? insetRightCompact : insetRight, 0);
    // Read before the entries change, because a model reset can move the list. It is put back only
    // when setEntries reports a reset; a plain repaint leaves the scroll alone.
    const int scrolled = list_->verticalScrollBar()->value();
    entries_->setSelection(model_.selection());
    if (entries_->setEntries(ProcessesTable::entries(model_.snapshot().apps, model_.search(), model_.sortColumn(),
                                                     model_.sortAscending())))
        list_->verticalScrollBar()->setValue(scrolled);
    // The delegate reads the selection from the app model, so the rows are redrawn even when the
    // entries kept their keys.
    list_->viewport()->update();
    header_->setColumns(delegate_->columns(), model_.sortColumn(), model_.sortAscending());
}

void ProcessesTableView::relayout()
{
    delegate_->setColumns(TableColumns::processes(list_->viewport()->width()));
    header_->setColumns(delegate_->columns(), model_.sortColumn(), model_.sortAscending());
    list_->viewport()->update();
}

bool ProcessesTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        relayout();
    // The event is only observed: passing it to the base class lets the viewport handle its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void ProcessesTableView::click(int row)
{
    // The row must lie within the current entries. Clicking the selected process clears the
    // selection, and clicking another replaces it.
    const Selection selection = Selection::process(entries_->entries()[static_cast<std::size_t>(row)].key());
    model_.setSelection(model_.selection() == selection ? std::nullopt : std::optional<Selection>(selection));
}

void ProcessesTableView::contextMenu(int row, QPoint globalPosition)
{
    const ProcessesTable::Entry& entry = entries_->entries()[static_cast<std::size_t>(row)];
    // Copies, because a refresh while the menu is open replaces the entries, and their pointers
    // last only as long as the snapshot they came from.
    const ProcessSample process = *entry.process;
    const AppGroup group = *entry.group;
    TableMenuActions::exec(model_, TableMenus::processesTableMenu(process), group, process, globalPosition, this);
}

} // namespace quorvel
