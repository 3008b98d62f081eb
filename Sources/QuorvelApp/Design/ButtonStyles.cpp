#include "QuorvelApp/Design/ButtonStyles.hpp"

#include "QuorvelApp/Design/Theme.hpp"

#include <cmath>

namespace quorvel::buttons {

CapsuleMetrics capsuleMetrics(CapsuleButtonStyle::Size size)
{
    switch (size) {
    case CapsuleButtonStyle::Size::small:
        return {12, 10, 24};
    case CapsuleButtonStyle::Size::regular:
        return {13, 14, 28};
    case CapsuleButtonStyle::Size::large:
        return {14, 18, 34};
    }
    return {13, 14, 28};
}

CapsuleColors capsuleColors(CapsuleButtonStyle::Kind kind)
{
    switch (kind) {
    case CapsuleButtonStyle::Kind::primary:
        return {fixedColor(rgba::white), Theme::blue};
    case CapsuleButtonStyle::Kind::secondary:
        return {Theme::label, Theme::fill};
    case CapsuleButtonStyle::Kind::danger:
        return {Theme::redText, Theme::redTint};
    case CapsuleButtonStyle::Kind::dark:
        // The fill is the label colour, near-white in the dark appearance, so a white title would vanish; the
        // title takes the pane colour, which is white in light and near-black in dark.
        return {Theme::pane, Theme::label};
    }
    return {Theme::label, Theme::fill};
}

double capsuleOpacity(bool enabled, bool pressed)
{
    if (!enabled)
        return 0.5;
    return pressed ? 0.75 : 1.0;
}

double capsuleWidth(const CapsuleButtonStyle& style, double labelWidth, double offeredWidth)
{
    if (style.fullWidth)
        return offeredWidth;
    return std::ceil(labelWidth) + 2 * capsuleMetrics(style.size).horizontalPadding;
}

double linkOpacity(bool pressed)
{
    return pressed ? 0.6 : 1.0;
}

double toolbarWidth(bool iconOnly, double labelWidth)
{
    return iconOnly ? toolbarIconOnlyWidth : std::ceil(labelWidth) + 2 * toolbarPadding;
}

double segmentWidth(double titleWidth)
{
    return std::ceil(titleWidth) + 2 * segmentPadding;
}

} // namespace quorvel::buttons
