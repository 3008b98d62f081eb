#pragma once
// The app's fonts. "The system font" is Inter and "the monospaced design" JetBrains Mono (both installed from
// Debian packages). Sizes are logical pixels, the same unit as every other length in the views.

#include <QFont>

#include <string_view>

namespace quorvel {

enum class FontWeight { regular, medium, semibold, bold };
enum class FontDesign { standard, monospaced };

struct FontStyle {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    // Digits of equal width, so a changing number does not move its neighbours (see TabularText.hpp).
    bool tabularDigits = false;

    constexpr bool operator==(const FontStyle&) const = default;
};

inline constexpr std::string_view systemFontFamily = "Inter";
inline constexpr std::string_view monospacedFontFamily = "JetBrains Mono";

// The eight named presets.
namespace Fonts {
inline constexpr FontStyle screenTitle{15, FontWeight::bold};
inline constexpr FontStyle sectionTitle{13, FontWeight::semibold};
inline constexpr FontStyle body13{13};
inline constexpr FontStyle bodyLarge{15};
inline constexpr FontStyle caption12{12};
inline constexpr FontStyle bigReading{30, FontWeight::semibold, FontDesign::standard, true};
inline constexpr FontStyle hugeReading{48, FontWeight::semibold, FontDesign::standard, true};
inline constexpr FontStyle mono12{12, FontWeight::regular, FontDesign::monospaced};
} // namespace Fonts

QFont::Weight qtWeight(FontWeight weight);
QFont makeFont(const FontStyle& preset);
QFont systemFont(double size, FontWeight weight = FontWeight::regular);
QFont monospacedFont(double size, FontWeight weight = FontWeight::regular);
// Sets a size in logical pixels. Whole sizes go through setPixelSize; Qt has no fractional pixel size, so
// 10.5 or 11.5 become the point size that the font's resolution turns back into that many pixels.
void setLogicalSize(QFont& font, double size);
// The size in logical pixels a font was given by setLogicalSize.
double logicalSize(const QFont& font);

} // namespace quorvel
