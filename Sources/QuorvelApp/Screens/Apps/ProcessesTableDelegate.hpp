#pragma once
// Paints a row of the processes table: the app's icon and the process name, pid, CPU of one core, memory,
// threads and the owning user.

#include "QuorvelApp/Screens/Apps/ProcessesTableEntries.hpp"
#include "QuorvelApp/Screens/Apps/TableColumns.hpp"

#include <QStyledItemDelegate>

namespace quorvel {

class AppModel;
class ProcessesTableModel;
class UserNames;

class ProcessesTableDelegate : public QStyledItemDelegate {
public:
    ProcessesTableDelegate(AppModel& model, const ProcessesTableModel& entries, UserNames& users,
                           QObject* parent = nullptr);

    void setColumns(std::vector<TableColumn> columns) { columns_ = std::move(columns); }
    const std::vector<TableColumn>& columns() const { return columns_; }

    // What assistive technologies read for a row: its cells as one sentence.
    QString accessibleText(const ProcessesTable::Entry& entry) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppModel& model_;
    const ProcessesTableModel& entries_;
    UserNames& users_;
    std::vector<TableColumn> columns_;
};

} // namespace quorvel
