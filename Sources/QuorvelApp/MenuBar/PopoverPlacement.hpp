#pragma once
// Where the popover opens: under the panel item when the panel is at the top of the screen, above it when
// the panel is at the bottom, centred on the item and kept inside the screen's usable area. When the panel
// does not say where its item is, the pointer's position at the click stands in for it.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace quorvel::PopoverPlacement {

inline constexpr int gap = 4;

QRect frame(const std::optional<QRect>& item, QPoint click, QSize popover, const QRect& available);

} // namespace quorvel::PopoverPlacement
