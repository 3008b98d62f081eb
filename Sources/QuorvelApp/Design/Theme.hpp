/*
 * Colours here are compile-time constants: a DynamicColor holds the light value first and the dark
 * value second, and paint code picks one with in(appearance). Opaque colours come straight from
 * rgb(), while translucent ones add withAlpha(), so they mix with whatever is painted beneath
 * them. The status hues form families: a saturated colour for marks, a Text variant for words and,
 * for blue and red, a faint Tint. Side holds plain Rgba values that need no appearance. The two
 * functions at the end promise every constant by name, so a new constant needs an entry there as
 * well.
 */
#pragma once
// The one palette of the window, the popover and every screen. Only plain white, black and clear are used
// beside it. The window frame is dark in both appearances; the sidebar has its own fixed colours (Side).

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::Theme {

// Channels are expected in 0 to 255: the casts wrap instead of clamping, so 256 would become 0.
// The result is opaque.
constexpr Rgba rgb(int r, int g, int b)
{
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 1.0};
}

inline constexpr DynamicColor frame{rgb(28, 29, 32), rgb(15, 16, 18)};
inline constexpr DynamicColor pane{rgb(255, 255, 255), rgb(30, 30, 32)};
inline constexpr DynamicColor grouped{rgb(245, 245, 247), rgb(42, 42, 45)};
inline constexpr DynamicColor paneBorder{rgba::black.withAlpha(0.40), rgba::white.withAlpha(0.08)};
inline constexpr DynamicColor label{rgb(29, 29, 31), rgb(245, 245, 247)};
inline constexpr DynamicColor label2{rgb(66, 66, 69), rgb(209, 209, 214)};
inline constexpr DynamicColor label3{rgb(110, 110, 115), rgb(152, 152, 157)};
inline constexpr DynamicColor separator{rgba::black.withAlpha(0.09), rgba::white.withAlpha(0.10)};
inline constexpr DynamicColor separator2{rgba::black.withAlpha(0.055), rgba::white.withAlpha(0.06)};
// Being translucent, this grey adapts to its background: at 0.12 over the white pane red comes out
// near 239 (255 × 0.88 + 118 × 0.12), and at 0.26 over the dark pane near 53.
inline constexpr DynamicColor fill{rgb(118, 118, 128).withAlpha(0.12), rgb(118, 118, 128).withAlpha(0.26)};
inline constexpr DynamicColor fill2{rgb(118, 118, 128).withAlpha(0.08), rgb(118, 118, 128).withAlpha(0.18)};
inline constexpr DynamicColor blue{rgb(0, 122, 255), rgb(10, 132, 255)};
// Text needs more contrast than a dot, so this is darker than `blue` in the light appearance and
// lighter than it in the dark one.
inline constexpr DynamicColor blueText{rgb(0, 102, 204), rgb(77, 163, 255)};
inline constexpr DynamicColor blueTint{rgb(0, 122, 255).withAlpha(0.035), rgb(10, 132, 255).withAlpha(0.07)};
inline constexpr DynamicColor green{rgb(52, 199, 89), rgb(48, 209, 88)};
inline constexpr DynamicColor greenText{rgb(26, 127, 55), rgb(48, 209, 88)};
inline constexpr DynamicColor orange{rgb(255, 149, 0), rgb(255, 159, 10)};
inline constexpr DynamicColor orangeText{rgb(163, 82, 0), rgb(255, 179, 64)};
inline constexpr DynamicColor red{rgb(255, 59, 48), rgb(255, 69, 58)};
inline constexpr DynamicColor redText{rgb(215, 0, 21), rgb(255, 105, 97)};
inline constexpr DynamicColor redTint{rgb(255, 59, 48).withAlpha(0.12), rgb(255, 69, 58).withAlpha(0.18)};
inline constexpr DynamicColor chartGrey{rgb(209, 209, 214), rgb(72, 72, 74)};
inline constexpr DynamicColor muteDot{rgb(199, 199, 204), rgb(99, 99, 102)};
inline constexpr DynamicColor chartGrid{rgba::black.withAlpha(0.07), rgba::white.withAlpha(0.09)};
inline constexpr DynamicColor segmentOn{rgb(255, 255, 255), rgb(99, 99, 102)};
inline constexpr DynamicColor glass{rgba::white.withAlpha(0.85), rgb(58, 58, 60).withAlpha(0.85)};
inline constexpr DynamicColor glassBorder{rgba::black.withAlpha(0.12), rgba::white.withAlpha(0.12)};
inline constexpr DynamicColor field{rgb(255, 255, 255), rgb(28, 28, 30)};
inline constexpr DynamicColor terminal{rgb(28, 28, 30), rgb(14, 14, 16)};
// Clear in the light appearance, so the border shows only in the dark one, where the terminal is
// nearly black.
inline constexpr DynamicColor terminalBorder{rgba::clear, rgba::white.withAlpha(0.10)};
inline constexpr DynamicColor checkboxBorder{rgba::black.withAlpha(0.22), rgba::white.withAlpha(0.28)};
inline constexpr DynamicColor sheetDim{rgba::black.withAlpha(0.20), rgba::black.withAlpha(0.45)};
inline constexpr DynamicColor sheetBorder{rgba::black.withAlpha(0.12), rgba::white.withAlpha(0.14)};

// The sidebar's colours: it always sits on `frame`, so they do not follow the appearance.
namespace Side {
inline constexpr Rgba text = rgb(229, 229, 234);
inline constexpr Rgba icon = rgb(235, 235, 245).withAlpha(0.62);
inline constexpr Rgba value = rgb(235, 235, 245).withAlpha(0.45);
inline constexpr Rgba section = rgb(235, 235, 245).withAlpha(0.42);
inline constexpr Rgba caption = rgb(235, 235, 245).withAlpha(0.50);
inline constexpr Rgba selected = rgba::white.withAlpha(0.11);
inline constexpr Rgba card = rgba::white.withAlpha(0.06);
// The same numbers as the dark value of `blue`, but written out separately, so changing one leaves
// the other as it is.
inline constexpr Rgba pill = rgb(10, 132, 255);
} // namespace Side

// Every appearance-dependent member by name, in table order (for the gallery's swatches).
std::vector<std::pair<std::string_view, DynamicColor>> namedColors();
// Every sidebar member by name.
std::vector<std::pair<std::string_view, Rgba>> namedSideColors();

} // namespace quorvel::Theme
