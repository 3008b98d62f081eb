#pragma once
// Where the main window goes and where its three window buttons sit, as pure functions over rectangles in
// Qt's screen coordinates (y grows downwards).

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quorvel::WindowPlacement {

inline constexpr QSizeF mainDefaultSize{1280, 820};
inline constexpr QSizeF mainMinimumSize{1000, 680};
inline constexpr QSizeF welcomeSize{640, 534};
inline constexpr QSizeF firstLookSize{760, 610};
inline constexpr QSizeF helperSize{720, 585};
// How far above the vertical centre a placed window may sit.
inline constexpr double liftAboveCentre = 40;

// The frame for a window of `requested` size on a screen whose usable area is `available`: no larger than
// the area, centred across it, and up to 40 above its vertical centre without leaving it. Absent when there
// is no usable area (no screen), so the caller leaves the frame alone.
std::optional<QRectF> centredFrame(const QRectF& available, const QSizeF& requested);

// The frame for a window of `requested` size opened from another window: centred over `owner` (the owner's
// frame), then moved as little as needed to lie wholly inside `available`, and no larger than it. Without an
// owner it is centred on the area as `centredFrame` places it. Absent without a usable area.
std::optional<QRectF> frameOver(const std::optional<QRectF>& owner, const QRectF& available, const QSizeF& requested);

// Horizontal centres of the close, minimise and zoom buttons, and their common vertical centre, measured
// from the window's top-left corner.
inline constexpr double buttonCentresX[3] = {24, 44, 64};
inline constexpr double buttonCentreY = 22;
// The top-left corner a window button of `size` should have (index 0 close, 1 minimise, 2 zoom).
QPointF buttonOrigin(int index, const QSizeF& size);
// A button is moved only when it is more than half a pixel away from its place.
bool needsMove(const QPointF& current, const QPointF& target);

} // namespace quorvel::WindowPlacement
