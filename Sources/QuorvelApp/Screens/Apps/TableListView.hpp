#pragma once
// The scrolling list under a table header: rows of one height from a flat list model, painted by one
// delegate, only the visible ones. Selection lives in the app model, not here: the view never selects or
// scrolls by itself; it hands clicks, arrow keys and context-menu requests to its owner. While the model has
// no rows it shows one line of text over its centre. Assistive technologies see each row as one element
// (see TableListAccessibility) and can press it like a click on the row.

#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"

#include <QListView>

#include <functional>

namespace quorvel {

class TableListView : public QListView {
public:
    explicit TableListView(QWidget* parent = nullptr);

    std::function<void(int row, QPoint position)> onClick;
    // Without it the arrow keys only scroll.
    std::function<void(AppsTable::ArrowKey key)> onArrow;
    std::function<void(int row, QPoint globalPosition)> onContextMenu;
    // What pressing a row does without a pointer (an assistive technology's press action).
    std::function<void(int row)> onActivate;

    // What pressing a row's chevron does without a pointer: expand or collapse it.
    std::function<void(int row)> onDisclose;

    void activate(int row);
    void disclose(int row);

    void setEmptyText(const QString& text);
    const QString& emptyText() const { return emptyText_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void reset() override;

private:
    void announceSelection();

    QString emptyText_;
    int announcedSelection_ = -1;
};

} // namespace quorvel
