#pragma once
// The app's mark in the panel: two overlapping window panes, the front one outlined with two text lines,
// and a coloured dot at the top right while the machine needs a look (orange) or needs acting on (red).
// Drawn on a 24-unit grid into an 18 × 18 image at the panel's device ratio. Panels on Linux do not tint
// icons, so every image carries the ink the panel needs: white on a dark panel, black at 85 % on a light one.

#include "QuorvelCore/Verdict/HealthState.hpp"

#include <QColor>
#include <QImage>

namespace quorvel {

namespace PaneGlyph {

enum class Light { quiet, needsLook, actNow };

inline constexpr double points = 18;
inline constexpr double scale = 0.75; // design units to points

Light lightFor(HealthState state);
QColor ink(bool darkPanel);
// The dot's colour: red for actNow, orange otherwise.
QColor dotColor(Light light);
// "Quorvel, all good", "Quorvel, needs a look", "Quorvel, act now".
std::string description(Light light);

// The quiet mark (no dot), made once per ink and ratio and shared.
const QImage& quiet(bool darkPanel, double devicePixelRatio);
// A new image with the dot; callers pass needsLook or actNow.
QImage lit(Light light, bool darkPanel, double devicePixelRatio);

// The dot's bounding box in points.
inline constexpr double dotX = 16.2 * scale, dotY = 0.6 * scale, dotSize = 6.8 * scale;

} // namespace PaneGlyph
} // namespace quorvel
