/*
 * Assembles the empty shell of a table: the heading on top, the placeholder line below it and a
 * nested layout for rows last. Placeholder and rows are stacked, not exclusive, so a caller that
 * adds rows without hiding the placeholder shows both. The widget has no parent until the caller
 * places it.
 */
#include "QuorvelApp/Screens/PartScreens/RowTable.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QVBoxLayout>

namespace quorvel {

RowTable makeRowTable(QWidget* heading, const QString& emptyText)
{
    RowTable table;
    table.widget = new QWidget;
    auto* column = new QVBoxLayout(table.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading);
    table.empty = new TextLabel(emptyText, Fonts::body13, Theme::label3);
    table.empty->setAlignment(Qt::AlignCenter);
    table.empty->setMinimumHeight(84);
    column->addWidget(table.empty);
    table.rows = new QVBoxLayout;
    table.rows->setSpacing(0);
    column->addLayout(table.rows);
    return table;
}

} // namespace quorvel
