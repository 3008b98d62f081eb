#pragma once
// Paints every kind of apps-table row (group, process, rest) in the table's columns: the row frame, the
// chevron, icon, name and caption, the activity, the numbers and the safe-to-quit word.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "QuorvelApp/Screens/Apps/TableColumns.hpp"

#include <QStyledItemDelegate>

namespace quorvel {

class AppModel;
class AppsTableModel;

class AppsTableDelegate : public QStyledItemDelegate {
public:
    AppsTableDelegate(AppModel& model, const AppsTableModel& rows, QObject* parent = nullptr);

    // The columns of the list's width; set by the table whenever they change.
    void setColumns(std::vector<TableColumn> columns) { columns_ = std::move(columns); }
    const std::vector<TableColumn>& columns() const { return columns_; }

    // The chevron's frame inside a group row, and the larger area that takes its clicks.
    QRectF chevronFrame() const;
    QRectF chevronHitArea() const;

    // What assistive technologies read for a row: its cells as one sentence.
    QString accessibleText(const AppsTable::Row& row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TableColumn* column(SortColumn sort) const;
    AppsTable::Cells cellsOf(const AppsTable::Row& row) const;
    void paintRow(QPainter& painter, const QRectF& rect, const AppsTable::Row& row, Appearance appearance) const;
    static void paintNameAndDistinction(QPainter& painter, double x, double right, double height,
                                        const AppsTable::Cells& cells, const QFont& body, const QColor& text,
                                        const QColor& grey);

    AppModel& model_;
    const AppsTableModel& rows_;
    std::vector<TableColumn> columns_;
};

} // namespace quorvel
