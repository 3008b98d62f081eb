#pragma once
// The header of a table: one HeaderCell per column, laid out from the same column geometry as the rows, with
// a hairline along its bottom edge. Clicking a cell sorts by its column.

#include "QuorvelApp/Screens/Apps/TableColumns.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {

class HeaderCell : public QAbstractButton {
public:
    HeaderCell(const TableColumn& column, QWidget* parent = nullptr);

    void setColumn(const TableColumn& column);
    // "chevron.up", "chevron.down" or empty.
    void setArrow(const std::string& arrow);
    const std::string& arrow() const { return arrow_; }
    SortColumn sortColumn() const { return column_.sort; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TableColumn column_;
    std::string arrow_;
};

class TableHeader : public QWidget {
public:
    static constexpr int cellHeight = 20;
    static constexpr int bottomPadding = 9;

    explicit TableHeader(QWidget* parent = nullptr);

    std::function<void(SortColumn)> onSort;

    // Rebuilds the cells when the columns changed and moves the arrow to the sort column.
    void setColumns(const std::vector<TableColumn>& columns, SortColumn sortColumn, bool ascending);
    const std::vector<HeaderCell*>& cells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<HeaderCell*> cells_;
    std::vector<std::string> titles_;
};

} // namespace quorvel
