/*
 * Picks an anchor, chooses the side by the half of the available area its centre lies in, then
 * clamps the result.
 */
#include "QuorvelApp/MenuBar/PopoverPlacement.hpp"

#include <algorithm>

namespace quorvel::PopoverPlacement {

QRect frame(const std::optional<QRect>& item, QPoint click, QSize popover, const QRect& available)
{
    const QRect anchor = item.value_or(QRect(click, QSize(1, 1)));
    int x = anchor.center().x() - popover.width() / 2;
    int y = anchor.center().y() < available.center().y() ? anchor.bottom() + 1 + gap
                                                          : anchor.top() - gap - popover.height();
    if (!available.isEmpty()) {
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // forbids; an oversized popover then starts at the left edge.
        x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - popover.width()));
        y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - popover.height()));
    }
    return {QPoint(x, y), popover};
}

} // namespace quorvel::PopoverPlacement
