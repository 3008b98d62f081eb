/*
 * Puts a header above the list and ties both to the app model. Input from the list and header is
 * not applied to the widgets: the handlers change the model's selection, expansion, sort or
 * search, and the model's change signals lead to refresh(), which rebuilds the rows from the
 * current snapshot and hands them to the list model. Column widths take a second path, relayout(),
 * which runs when the view or the list's viewport is resized or when the layout chosen for the
 * width and selection changes.
 */
#include "QuorvelApp/Screens/Apps/AppsTableView.hpp"

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableDelegate.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableModel.hpp"
#include "QuorvelApp/Screens/Apps/TableHeader.hpp"
#include "QuorvelApp/Screens/Apps/TableListView.hpp"
#include "QuorvelApp/Screens/Apps/TableMenuActions.hpp"
#include "QuorvelApp/Screens/Apps/TableMenus.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <unistd.h>

namespace quorvel {

AppsTableView::AppsTableView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      distinguisher_(model.services().processFacts,
                     model.services().userID.value_or(static_cast<std::uint32_t>(::getuid())),
                     &ProcessDetails::userNameOf, model.services().home)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // Created without a parent, like the list below; adding it to the layout makes this view its
    // owner.
    header_ = new TableHeader;
    header_->onSort = [this](SortColumn sort) { model_.toggleSort(sort); };
    column->addWidget(header_);
    list_ = new TableListView;
    rows_ = new AppsTableModel(this);
    delegate_ = new AppsTableDelegate(model_, *rows_, this);
    rows_->describe = [this](const AppsTable::Row& row) { return delegate_->accessibleText(row); };
    list_->setModel(rows_);
    list_->setItemDelegate(delegate_);
    list_->setAccessibleName(QString::fromStdString(quorvel::tr("Apps")));
    list_->onClick = [this](int row, QPoint position) { click(row, position); };
    list_->onArrow = [this](AppsTable::ArrowKey key) { arrow(key); };
    list_->onContextMenu = [this](int row, QPoint position) { contextMenu(row, position); };
    list_->onActivate = [this](int row) { activate(row); };
    list_->onDisclose = [this](int row) { disclose(row); };
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);

    // The braced list deduces one type, so a signal with another signature needs its own connect.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::verdictChanged, &AppModel::searchChanged,
                        &AppModel::expandedChanged, &AppModel::selectionChanged, &AppModel::sortChanged,
                        &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { refresh(); });
    // refresh() lays the columns out only when the layout differs from the stored one, so the
    // first pass is asked for here.
    relayout();
    refresh();
}

const std::vector<AppsTable::Row>& AppsTableView::rows() const
{
    return rows_->rows();
}

void AppsTableView::refresh()
{
    const TableColumns::AppsLayout layout = TableColumns::appsLayout(model_.selection().has_value(), width());
    if (layout != layout_) {
        layout_ = layout;
        relayout();
    }
    AppsTable::Options options{model_.search(), model_.expanded(), model_.selection(), model_.sortColumn(),
                               model_.sortAscending()};
    // A reset may clamp the scroll position; the person's place in the list is kept across publishes.
    const int scrolled = list_->verticalScrollBar()->value();
    rows_->setSelection(model_.selection());
    rows_->setExpanded(model_.expanded());
    std::vector<AppsTable::Row> built = AppsTable::rows(model_.snapshot().apps, options);
    auto distinguish = [this](const ProcessSample& process) { return distinguisher_(process); };
    // Distinctions are matched to rows by position, so they come from this same list, before it is
    // moved away below.
    rows_->setDistinctions(AppsTable::distinctions(built, distinguish));
    if (rows_->setRows(std::move(built)))
        list_->verticalScrollBar()->setValue(scrolled);
    // setRows() emits no dataChanged when an empty list stays empty, so the repaint is requested
    // here in every case.
    list_->viewport()->update();
    // A new sort order reaches the header here, since it does not go through relayout().
    header_->setColumns(delegate_->columns(), model_.sortColumn(), model_.sortAscending());
    if (!model_.hasData())
        list_->setEmptyText(QString::fromStdString(quorvel::tr("Reading your apps\u2026")));
    else
        list_->setEmptyText(QString::fromStdString(quorvel::trf("No app or process matches \u201C%@\u201D.", model_.search())));
}

void AppsTableView::relayout()
{
    using namespace TableColumns;
    // The new margins take effect when the layout is next activated, so the width read below may
    // still be the old one; the viewport's resize then runs this again through eventFilter().
    layout()->setContentsMargins(insetLeft, insetTop, layout_.compact ? insetRightCompact : insetRight, 0);
    delegate_->setColumns(TableColumns::apps(list_->viewport()->width(), layout_.compact, layout_.showsSafe));
    header_->setColumns(delegate_->columns(), model_.sortColumn(), model_.sortAscending());
    list_->viewport()->update();
}

void AppsTableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout_ = TableColumns::appsLayout(model_.selection().has_value(), width());
    // Unlike in refresh(), this is unconditional: the column widths follow the view's width even
    // if the layout choice stays the same.
    relayout();
}

bool AppsTableView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport narrows when the scroll bar appears: the columns follow its width.
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void AppsTableView::click(int index, QPoint position)
{
    const AppsTable::Row row = rows_->rows()[static_cast<std::size_t>(index)];
    if (row.kind == AppsTable::Row::Kind::rest) {
        model_.setSearch("");
        model_.setAppsMode(AppsMode::allProcesses);
        model_.setCardTab(CardTab::technical);
        return;
    }
    // The hit area lies inside a row and is the same for each, so position has to be relative to
    // the row's corner.
    if (row.kind == AppsTable::Row::Kind::group && row.group->processes.size() >= 2 &&
        delegate_->chevronHitArea().contains(position)) {
        disclose(index);
        return;
    }
    activate(index);
}

// The chevron of a group row of two or more processes: expand or collapse the group.
void AppsTableView::disclose(int index)
{
    const AppsTable::Row row = rows_->rows()[static_cast<std::size_t>(index)];
    // Tested here as well as in click(), because the list also calls this directly through
    // onDisclose.
    if (row.kind != AppsTable::Row::Kind::group || row.group->processes.size() < 2)
        return;
    std::set<std::string> expanded = model_.expanded();
    // erase() returns 0 when the group was not expanded, and only then is it inserted.
    if (!expanded.erase(row.group->id))
        expanded.insert(row.group->id);
    model_.setExpanded(std::move(expanded));
}

// What a click anywhere but on the chevron does: select or unselect a group or process row.
void AppsTableView::activate(int index)
{
    const std::optional<Selection> selection = rows_->rows()[static_cast<std::size_t>(index)].selection();
    if (!selection)
        return;
    model_.setSelection(model_.selection() == selection ? std::nullopt : selection);
}

void AppsTableView::arrow(AppsTable::ArrowKey key)
{
    const AppsTable::SelectionState before{model_.selection(), model_.expanded()};
    // Worked out in full before either setter runs, because a refresh they set off replaces the
    // rows.
    const AppsTable::SelectionState after = AppsTable::moveSelection(key, rows_->rows(), before);
    // Down on the last row, for example, changes neither part, so the model is left alone.
    if (after.expanded != before.expanded)
        model_.setExpanded(after.expanded);
    if (after.selection != before.selection)
        model_.setSelection(after.selection);
}

void AppsTableView::contextMenu(int index, QPoint globalPosition)
{
    const AppsTable::Row row = rows_->rows()[static_cast<std::size_t>(index)];
    switch (row.kind) {
    case AppsTable::Row::Kind::group: {
        // Copies outlive the snapshot the row points into, should a new one arrive while the menu
        // is open.
        const AppGroup group = *row.group;
        TableMenuActions::exec(model_, TableMenus::groupMenu(group), group, std::nullopt, globalPosition, this);
        break;
    }
    case AppsTable::Row::Kind::child: {
        const GuideEntry* entry = model_.snapshot().guide.entryOf(row.process->id());
        const AppGroup group = *row.group;
        const ProcessSample process = *row.process;
        TableMenuActions::exec(model_, TableMenus::processMenu(process, entry), group, process, globalPosition,
                               this);
        break;
    }
    case AppsTable::Row::Kind::rest:
        break;
    }
}

} // namespace quorvel
