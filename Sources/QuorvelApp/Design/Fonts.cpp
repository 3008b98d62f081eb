/*
 * Builds QFonts from FontStyle values and converts between logical pixels and Qt's sizes.
 * systemFont and monospacedFont only fill in a FontStyle for makeFont, which sets weight and size
 * through qtWeight and setLogicalSize. makeFont does not apply tabularDigits, so code that wants
 * equal digits must measure and draw them accordingly.
 */
#include "QuorvelApp/Design/Fonts.hpp"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace quorvel {
namespace {

// Qt turns points into pixels with the logical resolution of the primary screen (96 on the offscreen
// platform and on most X11 setups).
double logicalDpi()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

} // namespace

QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

void setLogicalSize(QFont& font, double size)
{
    const double whole = std::round(size);
    // 13 is set as 13 pixels, while 10.5 at 96 dpi becomes 10.5 * 72 / 96 = 7.875 points. Sizes
    // that round to 0 also take the point branch, where 0.5 is the floor, because Qt rejects a
    // pixel size of 0.
    if (std::abs(size - whole) < 1e-6 && whole >= 1)
        font.setPixelSize(static_cast<int>(whole));
    else
        font.setPointSizeF(std::max(0.5, size) * 72.0 / logicalDpi());
}

double logicalSize(const QFont& font)
{
    // Qt reports -1 as the pixel size of a font sized in points, so a positive value shows which
    // way the size was set.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

QFont makeFont(const FontStyle& preset)
{
    const std::string_view family =
        preset.design == FontDesign::monospaced ? monospacedFontFamily : systemFontFamily;
    QFont font(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
    if (preset.design == FontDesign::monospaced)
        font.setStyleHint(QFont::Monospace);
    else
        font.setStyleHint(QFont::SansSerif);
    font.setWeight(qtWeight(preset.weight));
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    setLogicalSize(font, preset.size);
    return font;
}

QFont systemFont(double size, FontWeight weight)
{
    return makeFont({size, weight});
}

QFont monospacedFont(double size, FontWeight weight)
{
    return makeFont({size, weight, FontDesign::monospaced});
}

} // namespace quorvel
