#pragma once
// The apps table: the header and the scrolling rows of the app groups, with their processes under expanded
// groups. It keeps nothing of its own: rows are rebuilt from the app model on every change, clicks and arrow
// keys change the model's selection and expansion, and the list never scrolls by itself.

#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "QuorvelApp/Screens/Apps/RowDistinctions.hpp"
#include "QuorvelApp/Screens/Apps/TableColumns.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;
class AppsTableDelegate;
class AppsTableModel;
class TableHeader;
class TableListView;

class AppsTableView : public QWidget {
public:
    explicit AppsTableView(AppModel& model, QWidget* parent = nullptr);

    TableHeader* header() const { return header_; }
    TableListView* list() const { return list_; }
    const std::vector<AppsTable::Row>& rows() const;
    bool compact() const { return layout_.compact; }
    bool showsSafe() const { return layout_.showsSafe; }

    // Rebuilds the rows from the model.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void click(int row, QPoint position);
    void activate(int row);
    void disclose(int row);
    void arrow(AppsTable::ArrowKey key);
    void contextMenu(int row, QPoint globalPosition);

    AppModel& model_;
    TableHeader* header_;
    TableListView* list_;
    AppsTableModel* rows_;
    AppsTableDelegate* delegate_;
    // What tells apart rows that share a name, remembered per process.
    AppsTable::Distinguisher distinguisher_;
    TableColumns::AppsLayout layout_;
};

} // namespace quorvel
