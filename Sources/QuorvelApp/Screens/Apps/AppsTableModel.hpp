#pragma once
// The apps table's rows as a flat list model for the list view. A new row list with the same identities only
// repaints the rows; a list whose identities changed resets the model (and the view keeps its scroll).

#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"

#include <QAbstractListModel>

#include <functional>

namespace quorvel {

class AppsTableModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // True when the identities changed and the model was reset.
    bool setRows(std::vector<AppsTable::Row> rows);
    // The app's selection, for the rows' selected state; set it before the rows it applies to.
    void setSelection(std::optional<Selection> selection) { selection_ = std::move(selection); }
    // The expanded group ids, for the chevrons' names; set it before the rows it applies to.
    void setExpanded(std::set<std::string> expanded) { expanded_ = std::move(expanded); }
    const std::vector<AppsTable::Row>& rows() const { return rows_; }
    // What tells each row apart from others of its name (AppsTable::distinctions); set it before its rows.
    void setDistinctions(std::vector<std::string> distinctions) { distinctions_ = std::move(distinctions); }
    // The distinction of one of rows(); empty for a row whose name is unique.
    const std::string& distinctionOf(const AppsTable::Row& row) const;

    // The row's text for assistive technologies; without it, its name.
    std::function<QString(const AppsTable::Row&)> describe;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<AppsTable::Row> rows_;
    std::vector<std::string> distinctions_;
    std::optional<Selection> selection_;
    std::set<std::string> expanded_;
};

} // namespace quorvel
