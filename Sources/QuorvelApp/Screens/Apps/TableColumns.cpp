/*
 * Describes each table as a list of columns and computes where every one lies for a given width.
 * Columns are first listed with x at 0 and a negative width where they should stretch; placed()
 * then replaces both with real geometry. appsLayout() makes the choice of compact and safe columns
 * that apps() takes as its flags.
 */
#include "QuorvelApp/Screens/Apps/TableColumns.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

namespace quorvel::TableColumns {

namespace {

// Lays out columns left to right: fixed widths as given, the flexible ones (width < 0) sharing the rest.
std::vector<TableColumn> placed(std::vector<TableColumn> columns, double width)
{
    double fixed = 0;
    int flexible = 0;
    for (const TableColumn& column : columns) {
        if (column.width < 0)
            ++flexible;
        else
            fixed += column.width;
    }
    // For the full apps table at 900, the fixed columns take 438, so App and What it's doing get
    // 231 each. In a pane narrower than the fixed columns the share is 0 and the table runs past
    // the width.
    const double share = flexible > 0 ? std::max(0.0, width - fixed) / flexible : 0;
    double x = 0;
    for (TableColumn& column : columns) {
        if (column.width < 0)
            column.width = share;
        column.x = x;
        x += column.width;
    }
    return columns;
}

} // namespace

AppsLayout appsLayout(bool hasSelection, double width)
{
    // The width matters only beside a selection: 519 then drops the safe column and 520 keeps it,
    // while without a selection it stays at any width.
    return {hasSelection, !hasSelection || width >= safeColumnFrom};
}

std::vector<TableColumn> apps(double width, bool compact, bool showsSafe)
{
    std::vector<TableColumn> columns;
    // A width of -1 marks a column as flexible for placed().
    columns.push_back({tr("App"), SortColumn::name, false, 0, -1});
    if (!compact)
        columns.push_back({tr("What it's doing"), SortColumn::doing, false, 0, -1});
    columns.push_back({tr("CPU"), SortColumn::cpu, true, 0, compact ? 66.0 : 96.0});
    columns.push_back({tr("Memory"), SortColumn::memory, true, 0, compact ? 80.0 : 96.0});
    if (!compact)
        columns.push_back({tr("Energy"), SortColumn::energy, true, 0, 86});
    // The last value insets the header title by 14 from the column's edge; it does not change the
    // column's own geometry.
    if (showsSafe)
        columns.push_back({tr("Safe to quit?"), SortColumn::safe, false, 0, compact ? 132.0 : 160.0, 14});
    return placed(std::move(columns), width);
}

std::vector<TableColumn> processes(double width)
{
    return placed({{tr("Process"), SortColumn::name, false, 0, -1},
                   {tr("PID"), SortColumn::pid, true, 0, 66},
                   {tr("% CPU"), SortColumn::cpu, true, 0, 72},
                   {tr("Memory"), SortColumn::memory, true, 0, 86},
                   {tr("Threads"), SortColumn::threads, true, 0, 76},
                   {tr("User"), SortColumn::user, false, 0, 118, 6}},
                  width);
}

std::string arrow(SortColumn column, SortColumn sortColumn, bool ascending)
{
    if (column != sortColumn)
        return {};
    return ascending ? "chevron.up" : "chevron.down";
}

} // namespace quorvel::TableColumns
