#pragma once
// The All Processes list: the header and one row per process of the shown snapshot, filtered by name or
// exact pid and sorted by the model's sort column. Clicking a row selects (or unselects) that process.

#include "QuorvelApp/Screens/Apps/ProcessesTableEntries.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;
class ProcessesTableDelegate;
class ProcessesTableModel;
class TableHeader;
class TableListView;
class UserNames;

class ProcessesTableView : public QWidget {
public:
    explicit ProcessesTableView(AppModel& model, QWidget* parent = nullptr, UserNames* users = nullptr);

    TableHeader* header() const { return header_; }
    TableListView* list() const { return list_; }
    const std::vector<ProcessesTable::Entry>& entries() const;

    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void click(int row);
    void contextMenu(int row, QPoint globalPosition);

    AppModel& model_;
    TableHeader* header_;
    TableListView* list_;
    ProcessesTableModel* entries_;
    ProcessesTableDelegate* delegate_;
};

} // namespace quorvel
