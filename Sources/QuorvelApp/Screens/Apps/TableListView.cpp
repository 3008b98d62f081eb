/*
 * Turns mouse, arrow-key and context-menu events into calls on the owner's hooks. Data changes and
 * resets pass through announceSelection, which finds the row whose SelectedRole is true and
 * reports it to assistive technologies only when it differs from the last one noted. Presses made
 * without a pointer enter through activate and disclose, which check the row against the model
 * before calling a hook. The base class paints the rows, and the empty text is drawn over the
 * viewport afterwards.
 */
#include "QuorvelApp/Screens/Apps/TableListView.hpp"

#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Apps/TableListAccessibility.hpp"
#include "QuorvelApp/Screens/Apps/TableRowPainter.hpp"
#include "QuorvelApp/Screens/Apps/ThinScrollBar.hpp"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace quorvel {

TableListView::TableListView(QWidget* parent) : QListView(parent)
{
    TableListAccessibility::install();
    // Must come before the step is set below, since the step is stored on whichever bar is in
    // place at that time.
    setVerticalScrollBar(new ThinScrollBar(this));
    setFrameShape(QFrame::NoFrame);
    // Qt measures one row and reuses its size for the rest, so the delegate must give every row
    // the same height.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection comes from the app model: moving it never scrolls the list.
    setAutoScroll(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // In per-pixel mode a step counts pixels, so one step moves the list by 38, the height of a
    // row.
    verticalScrollBar()->setSingleStep(TableRowPainter::rowHeight);
    // Space below the last row.
    setViewportMargins(0, 0, 0, 12);
}

void TableListView::setEmptyText(const QString& text)
{
    if (emptyText_ == text)
        return;
    emptyText_ = text;
    viewport()->update();
}

void TableListView::activate(int row)
{
    // A row outside the current model is ignored: with 3 rows, 0 to 2 reach the hook, while -1 and
    // 3 do nothing.
    if (onActivate && model() != nullptr && row >= 0 && row < model()->rowCount())
        onActivate(row);
}

void TableListView::disclose(int row)
{
    if (onDisclose && model() != nullptr && row >= 0 && row < model()->rowCount())
        onDisclose(row);
}

// A change to any row or role starts a full selection scan; announceSelection drops those that
// leave the selected row where it was.
void TableListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    announceSelection();
}

void TableListView::reset()
{
    QListView::reset();
    // Old row numbers mean nothing after a reset. Forgetting the last one lets a selected row be
    // announced again even when its number is unchanged.
    announcedSelection_ = -1;
    announceSelection();
}

// The selection lives in the app model, so the list tells assistive technologies itself when another row
// became the selected one.
void TableListView::announceSelection()
{
    // Returning here spares a walk over the rows on each data change while no assistive technology
    // listens; announcedSelection_ keeps its old value meanwhile.
    if (!QAccessible::isActive() || model() == nullptr)
        return;
    int selected = -1;
    // Stops at the first selected row, so the lowest wins if the model marks several; with none,
    // selected stays -1.
    for (int row = 0; row < model()->rowCount() && selected < 0; ++row) {
        if (model()->index(row, 0).data(TableListAccessibility::SelectedRole).toBool())
            selected = row;
    }
    if (selected == announcedSelection_)
        return;
    // Stored before the element is looked up, so a cleared selection is remembered too: going from
    // row 4 to none and back to 4 reports row 4 again.
    announcedSelection_ = selected;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    // The row number serves as the child index, so the list's accessible children must follow
    // model order with nothing ahead of them.
    QAccessibleInterface* row = list != nullptr && selected >= 0 ? list->child(selected) : nullptr;
    if (row == nullptr)
        return;
    QAccessible::State changed;
    // The flag names which state changed, not its new value; that is read from the row element
    // itself.
    changed.selected = true;
    QAccessibleStateChangeEvent event(row, changed);
    QAccessible::updateAccessibility(&event);
    // Keyboard focus stays on the list widget, so the selected row is presented as the focused
    // element, but only while the list really has focus.
    if (hasFocus()) {
        QAccessibleEvent focus(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TableListView::keyPressEvent(QKeyEvent* event)
{
    std::optional<AppsTable::ArrowKey> key;
    switch (event->key()) {
    case Qt::Key_Up:
        key = AppsTable::ArrowKey::up;
        break;
    case Qt::Key_Down:
        key = AppsTable::ArrowKey::down;
        break;
    case Qt::Key_Left:
        key = AppsTable::ArrowKey::left;
        break;
    case Qt::Key_Right:
        key = AppsTable::ArrowKey::right;
        break;
    default:
        break;
    }
    if (key && onArrow) {
        onArrow(*key);
        event->accept();
        return;
    }
    // Page and Home keys scroll; nothing moves a current item the way a plain list would.
    QAbstractScrollArea::keyPressEvent(event);
}

void TableListView::mousePressEvent(QMouseEvent* event)
{
    // Any button takes the focus; only the left one goes on to a row.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    // The event position and visualRect share viewport coordinates, so scrolling cancels out: a
    // click at (20, 50) on a row whose top left is (0, 38) is passed on as (20, 12).
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && onClick)
        onClick(index.row(), event->position().toPoint() - visualRect(index).topLeft());
    event->accept();
}

void TableListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class is left out on purpose of the hooks: it would handle the release itself, for
    // example by emitting clicked.
    event->accept();
}

void TableListView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void TableListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click is another single click: it toggles the selection back.
    mousePressEvent(event);
}

void TableListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && onContextMenu)
        onContextMenu(index.row(), event->globalPos());
    event->accept();
}

void TableListView::paintEvent(QPaintEvent* event)
{
    // The base class must finish first, because only one painter can be active on the viewport at
    // a time.
    QListView::paintEvent(event);
    if (model() == nullptr || model()->rowCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::TextAntialiasing);
    TableRowPainter::paintText(painter, QRectF(viewport()->rect()).adjusted(12, 0, -12, 0), emptyText_,
                               makeFont(Fonts::body13), Theme::label3.in(appearanceOf(this)), Qt::AlignHCenter);
}

} // namespace quorvel
