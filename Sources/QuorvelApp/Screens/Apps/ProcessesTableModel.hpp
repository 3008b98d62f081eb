#pragma once
// The processes table's entries as a flat list model. Entries with the same keys in the same order only
// repaint; otherwise the model resets (the view keeps its scroll).

#include "QuorvelApp/Screens/Apps/ProcessesTableEntries.hpp"

#include <QAbstractListModel>

#include <functional>

namespace quorvel {

class ProcessesTableModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    bool setEntries(std::vector<ProcessesTable::Entry> entries);
    // The app's selection, for the rows' selected state; set it before the entries it applies to.
    void setSelection(std::optional<Selection> selection) { selection_ = std::move(selection); }
    const std::vector<ProcessesTable::Entry>& entries() const { return entries_; }

    // The row's text for assistive technologies; without it, the process name.
    std::function<QString(const ProcessesTable::Entry&)> describe;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ProcessesTable::Entry> entries_;
    std::optional<Selection> selection_;
};

} // namespace quorvel
