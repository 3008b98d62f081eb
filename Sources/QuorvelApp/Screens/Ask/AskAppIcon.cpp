/*
 * Paints the shared cached application icon into a fixed square that takes no part in mouse input.
 */
#include "QuorvelApp/Screens/Ask/AskAppIcon.hpp"

#include "QuorvelApp/Design/IconCache.hpp"

#include <QPainter>

namespace quorvel {

AskAppIcon::AskAppIcon(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
    setAccessibleName(QString());
    // Clicks go through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AskAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled to the widget's rectangle, hence the smooth transform hint.
    painter.drawImage(QRectF(rect()), IconCache::shared().appIcon(size_));
}

} // namespace quorvel
