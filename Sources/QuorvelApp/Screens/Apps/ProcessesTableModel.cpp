/*
 * Keeps the current entries and answers the list's questions about them by row. setEntries
 * compares process keys to choose between a repaint and a reset, and its result tells the caller
 * whether a reset took place. The selection is stored without a signal, so listeners learn of it
 * through the next setEntries.
 */
#include "QuorvelApp/Screens/Apps/ProcessesTableModel.hpp"

#include "QuorvelApp/Screens/Apps/TableListAccessibility.hpp"

#include <algorithm>

namespace quorvel {

bool ProcessesTableModel::setEntries(std::vector<ProcessesTable::Entry> entries)
{
    // The sizes are compared first because std::equal reads entries_ for as long as the new list
    // runs.
    const bool same = entries.size() == entries_.size() &&
                      std::equal(entries.begin(), entries.end(), entries_.begin(),
                                 [](const ProcessesTable::Entry& a, const ProcessesTable::Entry& b) {
                                     return a.key() == b.key();
                                 });
    if (same) {
        // Equal keys say nothing about the figures or the pointers, so the new list replaces the
        // old one here too. An empty list has no last row to name, hence no signal.
        entries_ = std::move(entries);
        if (!entries_.empty())
            emit dataChanged(index(0), index(static_cast<int>(entries_.size()) - 1));
        return false;
    }
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
    return true;
}

int ProcessesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ProcessesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size()))
        return {};
    const ProcessesTable::Entry& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::AccessibleTextRole:
        if (describe)
            return describe(entry);
        [[fallthrough]];
    case Qt::DisplayRole:
        return QString::fromStdString(entry.process->name);
    case TableListAccessibility::SelectedRole:
        return selection_.has_value() && *selection_ == Selection::process(entry.key());
    case TableListAccessibility::ButtonRole:
        return true;
    default:
        return {};
    }
}

} // namespace quorvel
