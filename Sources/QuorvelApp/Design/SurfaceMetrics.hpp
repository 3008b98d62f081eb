#pragma once
// Geometry of cards, grouped lists, rows, hairlines and meters, which every screen lines up with.

#include <QRectF>

#include <optional>
#include <string>

namespace quorvel::surfaces {

inline constexpr double cardCornerRadius = 14;
inline constexpr double groupListCornerRadius = 12;

inline constexpr double rowSpacing = 12;
inline constexpr double rowHorizontalPadding = 16;
inline constexpr double rowVerticalPadding = 9;
inline constexpr double rowMinimumHeight = 46;
inline constexpr double separatorThickness = 1;
// The separator along a row's top edge: none on the first row, else 1 high from the inset to the right edge.
std::optional<QRectF> rowSeparator(bool isFirst, double separatorInset, double rowWidth);

inline constexpr double hairlineThickness = 1;

// The filled share of a meter: the value clamped to 0…1; a value that is not finite counts as 0.
double meterFraction(double value);
// Width of a meter's fill: never narrower than the bar is high, so 0 % still shows a round dot.
double meterFillWidth(double value, double width, double height);
// The whole percentage a meter reads out: value × 100 with the fraction dropped, unclamped; 0 when the value
// is not finite (or too large to be a whole number).
long long meterPercent(double value);
// "%lld percent", localised.
std::string meterAccessibilityValue(double value);

} // namespace quorvel::surfaces
