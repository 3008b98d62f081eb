#include "QuorvelApp/Design/IconCache.hpp"

#include "QuorvelApp/Design/DesktopIconSource.hpp"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace quorvel {
namespace {

// Whole points, the fraction dropped; sizes that are not finite or absurdly large count as 0.
long long wholePoints(double points)
{
    const double whole = std::trunc(points);
    return std::isfinite(whole) && std::abs(whole) < 1e9 ? static_cast<long long>(whole) : 0;
}

std::string withSize(std::string prefix, double points)
{
    return prefix + "@" + std::to_string(wholePoints(points));
}

} // namespace

IconCache::IconCache(std::shared_ptr<IconSource> source) : source_(std::move(source)) {}

IconCache& IconCache::shared()
{
    // Lives as long as the process; never destroyed, so no image outlives the application object's teardown.
    static IconCache* cache = new IconCache(std::make_shared<DesktopIconSource>());
    return *cache;
}

std::string IconCache::iconKey(const std::optional<std::string>& path, double points)
{
    return withSize(path ? *path : std::string("exec"), points);
}

std::string IconCache::appIconKey(double points)
{
    return withSize("appicon", points);
}

std::string IconCache::thisMacKey(double points)
{
    return withSize("thismac", points);
}

template <class Make> QImage IconCache::cached(const std::string& key, double points, Make makeSource)
{
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    QImage image = downsized(makeSource(), points);
    cache_.emplace(key, image);
    return image;
}

QImage IconCache::icon(const std::optional<std::string>& path, double points)
{
    return cached(iconKey(path, points), points, [&] {
        if (path && source_->exists(*path))
            return source_->iconForFile(*path);
        return source_->genericProgramIcon();
    });
}

QImage IconCache::appIcon(double points)
{
    return cached(appIconKey(points), points, [&] { return source_->applicationIcon(); });
}

QImage IconCache::thisMac(double points)
{
    return cached(thisMacKey(points), points, [&] {
        QIcon computer = source_->computerIcon();
        return computer.isNull() ? source_->genericProgramIcon() : computer;
    });
}

QImage IconCache::downsized(const QIcon& shared, double points)
{
    // A theme icon keeps the picture it was drawn from for as long as the icon lives, and Qt keeps every theme
    // icon it has handed out until the end of the process. Adwaita serves sizes from 56 up from its 512-pixel
    // pictures, so each icon drawn here would hold 1 MB for a bitmap of a few kilobytes. A private copy of the
    // icon loads the same picture, draws the same pixels and lets the picture go when it goes.
    QIcon source = shared;
    source.detach();
    const double scaled = std::trunc(points * 2);
    if (!std::isfinite(scaled) || scaled < 1 || scaled > 4096) {
        const QList<QSize> sizes = source.availableSizes();
        return sizes.isEmpty() ? QImage() : source.pixmap(sizes.last()).toImage();
    }
    const int px = static_cast<int>(scaled);
    QImage bitmap(px, px, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return source.pixmap(QSize(px, px)).toImage();
    bitmap.fill(Qt::transparent);
    if (!source.isNull()) {
        const QPixmap best = source.pixmap(QSize(px, px));
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QRect(0, 0, px, px), best);
    }
    // Two pixels per point (px / points when the size had a fraction), so the logical size is `points`.
    bitmap.setDevicePixelRatio(px / points);
    return bitmap;
}

} // namespace quorvel
