/*
 * Scales one cached bitmap into a fixed square widget. The constructor sets the size and picks the
 * cache, setSource swaps what is shown, and each paint asks the cache again, so no picture is held
 * here.
 */
#include "QuorvelApp/Design/AppIcon.hpp"

#include "QuorvelApp/Design/DesignAccessibility.hpp"

#include "QuorvelApp/Design/IconCache.hpp"

#include <QPainter>

#include <cmath>

namespace quorvel {

AppIcon::AppIcon(std::optional<std::string> path, bool isThisMac, double size, QWidget* parent,
                 IconCache* cache)
    : QWidget(parent), path_(std::move(path)), isThisMac_(isThisMac), size_(size),
      cache_(cache ? cache : &IconCache::shared())
{
    // Rounded up so a fractional size still fits: 17.5 makes an 18-pixel widget with the icon
    // drawn 17.5 wide.
    const int edge = static_cast<int>(std::ceil(size));
    setFixedSize(edge, edge);
    installDesignAccessibility();
}

void AppIcon::setSource(std::optional<std::string> path, bool isThisMac)
{
    if (path == path_ && isThisMac == isThisMac_)
        return;
    path_ = std::move(path);
    isThisMac_ = isThisMac;
    update();
}

void AppIcon::paintEvent(QPaintEvent*)
{
    const QImage image = isThisMac_ ? cache_->thisMac(requestedPoints) : cache_->icon(path_, requestedPoints);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size_, size_), image);
}

} // namespace quorvel
