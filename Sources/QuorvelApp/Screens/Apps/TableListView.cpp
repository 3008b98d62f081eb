#include "QuorvelApp/Screens/Apps/TableListView.hpp"

#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Apps/TableRowPainter.hpp"
#include "QuorvelApp/Screens/Apps/ThinScrollBar.hpp"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace quorvel {

TableListView::TableListView(QWidget* parent) : QListView(parent)
{
    setVerticalScrollBar(new ThinScrollBar(this));
    setFrameShape(QFrame::NoFrame);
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
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && onClick)
        onClick(index.row(), event->position().toPoint() - visualRect(index).topLeft());
    event->accept();
}

void TableListView::mouseReleaseEvent(QMouseEvent* event)
{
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
    QListView::paintEvent(event);
    if (model() == nullptr || model()->rowCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::TextAntialiasing);
    TableRowPainter::paintText(painter, QRectF(viewport()->rect()).adjusted(12, 0, -12, 0), emptyText_,
                               makeFont(Fonts::body13), Theme::label3.in(appearanceOf(this)), Qt::AlignHCenter);
}

} // namespace quorvel
