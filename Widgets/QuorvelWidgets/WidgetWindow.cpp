/*
 * Paints a widget through one routine, either onto the window or into an image, so both get the
 * same drawing. The window keeps a copy of the last entry and appearance it was given and repaints
 * from those. A drag moves it directly, and its new position is announced on release; saving that
 * and showing the menu are left to whoever receives the signals.
 */
#include "WidgetWindow.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/WidgetViews/WidgetPainter.hpp"
#include "QuorvelWidgetShared/WidgetLayout.hpp"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

namespace quorvel {
namespace {

constexpr double cornerRadius = 22;

QSize pointSize(WidgetKind kind)
{
    const WidgetKinds::Size size = WidgetKinds::size(kind);
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

// Works in points from (0, 0); any scaling comes from the paint device.
void paintWidget(QPainter& painter, WidgetKind kind, const QuorvelEntry& entry, Appearance appearance)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    WidgetPainter::paintTile(painter, QRectF(QPointF(0, 0), QSizeF(pointSize(kind))), WidgetKinds::title(kind),
                             WidgetPainter::desktopBackground(appearance), appearance, [&](const QRectF& area) {
                                 WidgetPainter::paintBody(painter, area, kind, entry.snapshot, entry.date,
                                                          entry.iconFolder, appearance);
                             });
}

} // namespace

WidgetWindow::WidgetWindow(WidgetKind kind) : kind_(kind)
{
    // No frame, no focus taken from the person's work, and below every other window.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(pointSize(kind));
    setWindowTitle(QString::fromStdString(WidgetKinds::displayName(kind)));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QString::fromStdString(WidgetKinds::description(kind)));
    // Without a compositor a window cannot be see-through: the corners are cut away instead.
    const QPainterPath outline = shapes::roundedRect(QRectF(rect()), cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void WidgetWindow::setEntry(const QuorvelEntry& entry, Appearance appearance)
{
    entry_ = entry;
    appearance_ = appearance;
    update();
}

bool WidgetWindow::showsNotice() const
{
    return !WidgetLayout::showsContent(entry_.snapshot, entry_.date);
}

QImage WidgetWindow::render(WidgetKind kind, const QuorvelEntry& entry, Appearance appearance, double scale)
{
    // At scale 2 the image has twice the widget's points in each direction, and the pixel ratio
    // set below lets the painter go on counting in points.
    QImage image((QSizeF(pointSize(kind)) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, which would show wherever the tile doesn't paint.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintWidget(painter, kind, entry, appearance);
    return image;
}

void WidgetWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintWidget(painter, kind_, entry_, appearance_);
}

void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    // Keeps the pointer's offset within the window: a press at (510, 320) on a window at (500,
    // 300) gives (10, 20), and dragging to (610, 420) then moves the window to (600, 400).
    if (event->button() == Qt::LeftButton)
        grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (grab_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *grab_);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a recorded press is ignored. A plain click also emits moved(), with the
    // position unchanged.
    if (grab_ && event->button() == Qt::LeftButton) {
        grab_.reset();
        emit moved(pos());
    }
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    emit menuRequested(event->globalPos());
}

} // namespace quorvel
