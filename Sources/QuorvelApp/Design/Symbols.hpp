#pragma once
// Symbols by name. Views name symbols as the design does ("cpu", "moon.zzz"); each name maps to one glyph of
// the Material Icons font (Debian fonts-material-design-icons-iconfont). A few simple marks are painted
// instead, so their stroke can follow the requested weight; they keep a glyph too, as a fallback.

#include "QuorvelApp/Design/Fonts.hpp"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace quorvel {

enum class PaintedMark { none, check, exclamation, equal, chevronUp, chevronDown, cross };

struct SymbolGlyph {
    std::string_view name;         // the design's symbol name
    std::string_view materialName; // the icon's name in the Material font's codepoints list
    char32_t codepoint = 0;
    PaintedMark mark = PaintedMark::none;

    constexpr bool operator==(const SymbolGlyph&) const = default;
};

inline constexpr std::string_view materialIconsFamily = "Material Icons";
inline constexpr std::string_view materialIconsPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Every symbol name the views use, in no particular order.
const std::vector<SymbolGlyph>& symbolTable();
// The glyph for a symbol name; absent for a name the table does not know.
std::optional<SymbolGlyph> symbolGlyph(std::string_view name);

// The symbol font at a size in logical pixels. It has one weight; drawSymbol draws heavier weights by
// stroking the glyph's outline.
QFont symbolFont(double size);
// Draws a symbol centred in `frame` at `size` logical pixels. An unknown name draws nothing.
void drawSymbol(QPainter& painter, const QRectF& frame, std::string_view name, double size, FontWeight weight,
                const QColor& color);

} // namespace quorvel
