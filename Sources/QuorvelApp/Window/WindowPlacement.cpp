/*
 * Works out window frames and button corners from the arguments and the header's constants alone,
 * so callers may ask in any order and must apply the results themselves.
 */
#include "QuorvelApp/Window/WindowPlacement.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::WindowPlacement {

std::optional<QRectF> centredFrame(const QRectF& available, const QSizeF& requested)
{
    if (!(available.width() > 0 && available.height() > 0))
        return std::nullopt;
    const double width = std::min(available.width(), requested.width());
    const double height = std::min(available.height(), requested.height());
    const double x = available.center().x() - width / 2;
    // In an area 1000 high, a window 820 high has 90 to spare above it, so the full lift of 40
    // applies; in one 850 high it has 15, and the window ends up on the top edge.
    const double y = available.center().y() - height / 2 - std::min((available.height() - height) / 2, liftAboveCentre);
    return QRectF(x, y, width, height);
}

std::optional<QRectF> frameOver(const std::optional<QRectF>& owner, const QRectF& available, const QSizeF& requested)
{
    if (!owner)
        return centredFrame(available, requested);
    if (!(available.width() > 0 && available.height() > 0))
        return std::nullopt;
    // Without this cap a window wider than the area would give clamp an upper bound below its
    // lower one, which is undefined.
    const double width = std::min(available.width(), requested.width());
    const double height = std::min(available.height(), requested.height());
    const double x = std::clamp(owner->center().x() - width / 2, available.left(), available.right() - width);
    const double y = std::clamp(owner->center().y() - height / 2, available.top(), available.bottom() - height);
    return QRectF(x, y, width, height);
}

QPointF buttonOrigin(int index, const QSizeF& size)
{
    // An index past 2 would read beyond buttonCentresX, so 5 is treated as 2.
    const int clamped = std::clamp(index, 0, 2);
    return {buttonCentresX[clamped] - size.width() / 2, buttonCentreY - size.height() / 2};
}

bool needsMove(const QPointF& current, const QPointF& target)
{
    return std::abs(current.x() - target.x()) > 0.5 || std::abs(current.y() - target.y()) > 0.5;
}

} // namespace quorvel::WindowPlacement
