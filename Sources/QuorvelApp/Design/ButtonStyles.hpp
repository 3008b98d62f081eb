#pragma once
// The measures and colours of the three button styles, the segmented picker and the glass capsule, apart from
// the widgets that draw them so other code (and tests) can rely on them.

#include "QuorvelApp/Design/DynamicColor.hpp"

namespace quorvel {

struct CapsuleButtonStyle {
    enum class Kind { primary, secondary, danger, dark };
    enum class Size { small, regular, large };

    Kind kind = Kind::secondary;
    Size size = Size::regular;
    bool fullWidth = false;

    constexpr bool operator==(const CapsuleButtonStyle&) const = default;
};

struct CapsuleMetrics {
    double fontSize = 0;
    double horizontalPadding = 0; // each side
    double height = 0;

    constexpr bool operator==(const CapsuleMetrics&) const = default;
};

struct CapsuleColors {
    DynamicColor title;
    DynamicColor fill;

    constexpr bool operator==(const CapsuleColors&) const = default;
};

namespace buttons {

CapsuleMetrics capsuleMetrics(CapsuleButtonStyle::Size size);
CapsuleColors capsuleColors(CapsuleButtonStyle::Kind kind);
// Disabled wins over pressed.
double capsuleOpacity(bool enabled, bool pressed);
// Width of a capsule button around a title `labelWidth` wide; a full-width button takes `offeredWidth`.
double capsuleWidth(const CapsuleButtonStyle& style, double labelWidth, double offeredWidth);

// Links dim while pressed and never for being disabled.
double linkOpacity(bool pressed);

inline constexpr double toolbarHeight = 28;
inline constexpr double toolbarIconOnlyWidth = 30;
inline constexpr double toolbarPadding = 12;
inline constexpr double toolbarFontSize = 13;
double toolbarWidth(bool iconOnly, double labelWidth);

inline constexpr double segmentFontSize = 12;
inline constexpr double segmentPadding = 12;
inline constexpr double segmentHeight = 24;
inline constexpr double pickerInset = 2;
inline constexpr double pickerHeight = segmentHeight + 2 * pickerInset;
double segmentWidth(double titleWidth);

inline constexpr double glassSpacing = 2;
inline constexpr double glassPadding = 3;

} // namespace buttons
} // namespace quorvel
