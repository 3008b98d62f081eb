#pragma once
// Colour values of the palette. Components are sRGB integers 0–255 with an alpha fraction, so the tables read
// exactly like the design's numbers; a dynamic colour holds one value per appearance and is resolved at paint
// time.

#include "QuorvelApp/Design/Appearance.hpp"

#include <QColor>

#include <cstdint>

namespace quorvel {

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1.0;

    constexpr Rgba withAlpha(double fraction) const { return {red, green, blue, fraction}; }
    QColor toQColor() const
    {
        QColor colour(red, green, blue);
        colour.setAlphaF(static_cast<float>(alpha));
        return colour;
    }
    constexpr bool operator==(const Rgba&) const = default;
};

namespace rgba {
constexpr Rgba white{255, 255, 255, 1.0};
constexpr Rgba black{0, 0, 0, 1.0};
constexpr Rgba clear{0, 0, 0, 0.0};
} // namespace rgba

struct DynamicColor {
    Rgba light;
    Rgba dark;

    constexpr const Rgba& resolve(Appearance appearance) const
    {
        return appearance == Appearance::dark ? dark : light;
    }
    QColor in(Appearance appearance) const { return resolve(appearance).toQColor(); }
    constexpr bool operator==(const DynamicColor&) const = default;
};

// The same value in both appearances (fixed colours such as the sidebar's).
constexpr DynamicColor fixedColor(Rgba value)
{
    return {value, value};
}

} // namespace quorvel
