/*
 * Serves the rows to the list view and answers its text, tooltip and accessibility roles. The
 * stored selection, expanded ids and distinctions raise no signal of their own; the view learns of
 * them through the signals setRows() emits, so they have to be in place before it runs.
 */
#include "QuorvelApp/Screens/Apps/AppsTableModel.hpp"

#include "QuorvelApp/Screens/Apps/TableListAccessibility.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

namespace quorvel {

bool AppsTableModel::setRows(std::vector<AppsTable::Row> rows)
{
    // The size test comes first because this form of std::equal reads as many old rows as there
    // are new ones.
    const bool same = rows.size() == rows_.size() &&
                      std::equal(rows.begin(), rows.end(), rows_.begin(),
                                 [](const AppsTable::Row& a, const AppsTable::Row& b) { return a.sameIdentity(b); });
    if (same) {
        // Replaced even when the identities match, since the new rows carry the new snapshot's
        // pointers and figures.
        rows_ = std::move(rows);
        if (!rows_.empty())
            emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
        return false;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return true;
}

const std::string& AppsTableModel::distinctionOf(const AppsTable::Row& row) const
{
    static const std::string none;
    // The row is found by its address, so a copy of a row gets the empty text even if it equals a
    // listed one.
    if (rows_.empty() || &row < rows_.data() || &row >= rows_.data() + rows_.size())
        return none;
    const auto at = static_cast<std::size_t>(&row - rows_.data());
    return at < distinctions_.size() ? distinctions_[at] : none;
}

int AppsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AppsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const AppsTable::Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (row.kind == AppsTable::Row::Kind::rest)
            return QString::fromStdString(quorvel::tr("Show every process in All Processes"));
        return {};
    case Qt::AccessibleTextRole:
        if (describe)
            return describe(row);
        [[fallthrough]];
    case Qt::DisplayRole:
        if (row.kind == AppsTable::Row::Kind::child)
            return QString::fromStdString(row.process->name);
        return QString::fromStdString(row.group->name);
    case TableListAccessibility::SelectedRole:
        // A rest row has no selection, so without the has_value() test it would count as selected
        // whenever nothing is.
        return selection_.has_value() && row.selection() == selection_;
    case TableListAccessibility::ButtonRole:
        // The rest row is a plain element that only carries its help text.
        return row.kind != AppsTable::Row::Kind::rest;
    case TableListAccessibility::DisclosureRole:
        return QString::fromStdString(AppsTable::chevronLabel(row, expanded_));
    default:
        return {};
    }
}

} // namespace quorvel
