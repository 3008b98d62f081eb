// The glyph's pixels: the erased gap, the dot's place and colour, and the ink for either panel.

#include "QuorvelApp/MenuBar/PaneGlyph.hpp"

#include <gtest/gtest.h>

#include <QPainter>

namespace quorvel {
namespace {

QColor pixelAt(const QImage& image, double xPoints, double yPoints)
{
    const double ratio = image.devicePixelRatio();
    return QColor::fromRgba(image.pixel(static_cast<int>(xPoints * ratio), static_cast<int>(yPoints * ratio)));
}

TEST(PaneGlyph, QuietIsSharedAndDotless)
{
    const QImage& first = PaneGlyph::quiet(true, 2);
    EXPECT_EQ(&first, &PaneGlyph::quiet(true, 2));
    EXPECT_EQ(first.size(), QSize(36, 36));
    const double dotCentre = PaneGlyph::dotX + PaneGlyph::dotSize / 2;
    EXPECT_EQ(pixelAt(first, dotCentre, PaneGlyph::dotY + PaneGlyph::dotSize / 2).alpha(), 0);
    EXPECT_EQ(first.text(QStringLiteral("Description")), "Quorvel, all good");
}

TEST(PaneGlyph, GapIsTransparentEvenOverAColouredBackground)
{
    // The margin is 1.6 units (1.2 points) wide and the front pane's outline covers its inner 0.85 units, so
    // the clear band is only resolved from twice the density up.
    for (double ratio : {2.0, 3.0}) {
        const QImage lit = PaneGlyph::lit(PaneGlyph::Light::needsLook, true, ratio);
        // Inside the back pane, left of the front pane, within its margin: (6.3, 13) units.
        EXPECT_LE(pixelAt(lit, 6.3 * 0.75, 13 * 0.75).alpha(), 16) << ratio;
        // Solid back pane far from the front pane.
        EXPECT_EQ(pixelAt(lit, 3 * 0.75, 4 * 0.75), QColor(Qt::white)) << ratio;

        QImage composed(lit.size(), QImage::Format_ARGB32_Premultiplied);
        composed.fill(QColor(200, 30, 30));
        QPainter painter(&composed);
        painter.drawImage(0, 0, lit);
        painter.end();
        const QColor seen = QColor::fromRgba(
            composed.pixel(static_cast<int>(6.3 * 0.75 * ratio), static_cast<int>(13 * 0.75 * ratio)));
        EXPECT_NEAR(seen.red(), 200, 12) << "the background shows through the gap";
        EXPECT_NEAR(seen.green(), 30, 12);
    }
}

TEST(PaneGlyph, DotAndInk)
{
    const double cx = PaneGlyph::dotX + PaneGlyph::dotSize / 2;
    const double cy = PaneGlyph::dotY + PaneGlyph::dotSize / 2;
    EXPECT_EQ(pixelAt(PaneGlyph::lit(PaneGlyph::Light::actNow, true, 2), cx, cy), QColor(255, 69, 58));
    EXPECT_EQ(pixelAt(PaneGlyph::lit(PaneGlyph::Light::needsLook, false, 2), cx, cy), QColor(255, 159, 10));
    EXPECT_DOUBLE_EQ(PaneGlyph::dotSize, 5.1);

    const QColor dark = pixelAt(PaneGlyph::lit(PaneGlyph::Light::needsLook, true, 2), 3 * 0.75, 4 * 0.75);
    const QColor light = pixelAt(PaneGlyph::lit(PaneGlyph::Light::needsLook, false, 2), 3 * 0.75, 4 * 0.75);
    EXPECT_EQ(dark, QColor(Qt::white));
    EXPECT_EQ(light.rgb() & 0xffffff, 0u);
    EXPECT_NEAR(light.alphaF(), 0.85, 0.01);
    EXPECT_EQ(PaneGlyph::lit(PaneGlyph::Light::actNow, true, 1).text(QStringLiteral("Description")), "Quorvel, act now");
    EXPECT_EQ(PaneGlyph::lightFor(HealthState::needsLook), PaneGlyph::Light::needsLook);
}

} // namespace
} // namespace quorvel
