#pragma once

class QString;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class TextLabel;

// A table of rows under a column heading, with a centred line that stands in for the rows while there are none.
// The screen fills `rows` and shows or hides `empty` as its list changes.
struct RowTable {
    QWidget* widget = nullptr;
    TextLabel* empty = nullptr;
    QVBoxLayout* rows = nullptr;
};

RowTable makeRowTable(QWidget* heading, const QString& emptyText);

} // namespace quorvel
