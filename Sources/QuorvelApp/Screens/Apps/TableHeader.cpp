/*
 * Shows clickable column titles and reports the chosen sort column through the onSort callback.
 * TableHeader::setColumns() is the single entry for changes: it rebuilds the cells if the titles
 * differ, then passes geometry, column and arrow to each cell. The header does not sort or move
 * the arrow itself on a click; the owner has to call setColumns() again with the new order.
 */
#include "QuorvelApp/Screens/Apps/TableHeader.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel {

namespace {

constexpr double titleSize = 11.5;
constexpr double arrowSize = 7;
constexpr double arrowSpacing = 3;
constexpr double labelInset = 10;

} // namespace

HeaderCell::HeaderCell(const TableColumn& column, QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setColumn(column);
}

void HeaderCell::setColumn(const TableColumn& column)
{
    column_ = column;
    setText(QString::fromStdString(column.title));
    setAccessibleName(QObject::tr("Sort by %1").arg(QString::fromStdString(column.title)));
    update();
}

void HeaderCell::setArrow(const std::string& arrow)
{
    // Unchanged arrows return early, which spares a repaint when setColumns() passes the same
    // order again.
    if (arrow_ == arrow)
        return;
    arrow_ = arrow;
    update();
}

void HeaderCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = Theme::label3.in(appearanceOf(this));
    const QFont font = systemFont(titleSize, FontWeight::medium);
    const QFontMetricsF metrics(font);
    const QRectF label = QRectF(rect()).adjusted(labelInset + column_.headerInset, 0, -labelInset, 0);
    // The arrow takes its 7 plus a gap of 3 out of the title's room, so a title may be cut shorter
    // once its column is sorted.
    const double arrowWidth = arrow_.empty() ? 0 : arrowSize + arrowSpacing;
    const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max(0.0, label.width() - arrowWidth));
    const double titleWidth = metrics.horizontalAdvance(title);
    // A trailing column's arrow stands before its title, a leading one's after it.
    double x = column_.trailing ? label.right() - titleWidth - arrowWidth : label.left();
    // In a trailing cell 96 wide with a title of 30, the arrow starts at 46 and the title at 56.
    // The title ends at 86 with or without the arrow, so sorting does not move it unless it has to
    // be elided.
    if (column_.trailing && !arrow_.empty()) {
        drawSymbol(painter, QRectF(x, 0, arrowSize, height()), arrow_, arrowSize, FontWeight::bold, color);
        x += arrowWidth;
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!column_.trailing && !arrow_.empty())
        drawSymbol(painter, QRectF(x + titleWidth + arrowSpacing, 0, arrowSize, height()), arrow_, arrowSize,
                   FontWeight::bold, color);
}

TableHeader::TableHeader(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(cellHeight + bottomPadding);
}

void TableHeader::setColumns(const std::vector<TableColumn>& columns, SortColumn sortColumn, bool ascending)
{
    std::vector<std::string> titles;
    for (const TableColumn& column : columns)
        titles.push_back(column.title);
    // Comparing titles keeps the cells alive through resizes and sort changes; a different set,
    // order or language of titles rebuilds them.
    if (titles != titles_) {
        for (HeaderCell* cell : cells_)
            delete cell;
        cells_.clear();
        for (const TableColumn& column : columns) {
            auto* cell = new HeaderCell(column, this);
            // The sort column is captured when the cell is built, so a given title must keep
            // standing for the same sort column. onSort is read at click time and may be set later
            // or left empty.
            connect(cell, &QAbstractButton::clicked, this, [this, sort = column.sort] {
                if (onSort)
                    onSort(sort);
            });
            // A child added to a parent that is already visible stays hidden until it is shown.
            cell->show();
            cells_.push_back(cell);
        }
        titles_ = std::move(titles);
    }
    // After the check above, cells_ and columns have the same length and order, so one index
    // serves both.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TableColumn& column = columns[i];
        cells_[i]->setColumn(column);
        // The casts cut fractions off: a column at 231.5 starts at 231.
        cells_[i]->setGeometry(static_cast<int>(column.x), 0, static_cast<int>(column.width), cellHeight);
        cells_[i]->setArrow(TableColumns::arrow(column.sort, sortColumn, ascending));
    }
}

void TableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Theme::separator.in(appearanceOf(this)));
}

} // namespace quorvel
