/*
 * Checks that the font presets resolve to real installed families, that fractional sizes survive,
 * and that digits meant for readings take equal width. Each test first calls testing::qtApp(),
 * because fonts need a running QApplication, and that helper only hands back the one main() has
 * made. Sizes and families are read back from the made fonts, digit widths through tabularWidth,
 * and the last test draws real pixels to tie measuring to painting.
 */
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/TabularText.hpp"

#include "QtApp.hpp"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// One preset and what makeFont should give for it. The tabular flag is compared with the FontStyle
// itself, the other values with the QFont.
struct PresetRow {
    const char* name;
    FontStyle preset;
    double size;
    QFont::Weight weight;
    bool mono;
    bool tabular;
};

TEST(Fonts, PresetsResolveToInterAndJetBrainsMonoAtLogicalPixelSizes)
{
    testing::qtApp();
    const std::vector<PresetRow> rows{
        {"screenTitle", Fonts::screenTitle, 15, QFont::Bold, false, false},
        {"sectionTitle", Fonts::sectionTitle, 13, QFont::DemiBold, false, false},
        {"body13", Fonts::body13, 13, QFont::Normal, false, false},
        {"bodyLarge", Fonts::bodyLarge, 15, QFont::Normal, false, false},
        {"caption12", Fonts::caption12, 12, QFont::Normal, false, false},
        {"bigReading", Fonts::bigReading, 30, QFont::DemiBold, false, true},
        {"hugeReading", Fonts::hugeReading, 48, QFont::DemiBold, false, true},
        {"mono12", Fonts::mono12, 12, QFont::Normal, true, false},
    };
    for (const PresetRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QFont font = makeFont(row.preset);
        EXPECT_EQ(font.pixelSize(), static_cast<int>(row.size));
        EXPECT_EQ(font.weight(), row.weight);
        EXPECT_EQ(row.preset.tabularDigits, row.tabular);
        // QFont repeats what was asked for, while QFontInfo reports the font that was matched, so
        // a missing family shows up here instead of being hidden by a substitute.
        const QFontInfo resolved(font);
        EXPECT_EQ(resolved.family(), row.mono ? QStringLiteral("JetBrains Mono") : QStringLiteral("Inter"));
        EXPECT_EQ(resolved.pixelSize(), static_cast<int>(row.size));
    }
}

TEST(Fonts, FractionalSizesKeepTheirLogicalSize)
{
    testing::qtApp();
    // QFont takes pixel sizes as whole numbers, so a size such as 11.5 has to be read back through
    // logicalSize.
    for (double size : {6.5, 10.5, 11.5, 12.5}) {
        const QFont font = systemFont(size, FontWeight::medium);
        EXPECT_NEAR(logicalSize(font), size, 0.01);
        // Text at 11.5 is between the whole sizes around it.
        const double height = QFontMetricsF(font).height();
        // For 11.5 the bounds are the heights at 11 and 12. The 0.01 of slack lets neighbouring
        // sizes share a height.
        EXPECT_GT(height, QFontMetricsF(systemFont(std::floor(size))).height() - 0.01);
        EXPECT_LT(height, QFontMetricsF(systemFont(std::ceil(size))).height() + 0.01);
    }
}

// Readings must not jiggle: every digit takes the same width, whether the font's own digits do or the digits
// are laid in cells.
TEST(Fonts, ReadingDigitsHaveEqualWidth)
{
    testing::qtApp();
    for (const FontStyle& preset : {Fonts::bigReading, Fonts::hugeReading}) {
        const QFont font = makeFont(preset);
        const double width = tabularWidth(font, QStringLiteral("0000"));
        // Four copies of a digit multiply any difference in width by four before it meets the 0.01
        // tolerance.
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_NEAR(tabularWidth(font, QString(4, QChar(digit))), width, 0.01) << digit;
        // The two texts differ only in their digits, so the point, the space and the unit cannot
        // account for a difference.
        EXPECT_NEAR(tabularWidth(font, QStringLiteral("1.1 GB")),
                    tabularWidth(font, QStringLiteral("8.8 GB")), 0.01);
    }
    const QFontMetricsF mono(makeFont(Fonts::mono12));
    EXPECT_DOUBLE_EQ(mono.horizontalAdvance(u'i'), mono.horizontalAdvance(u'W'));
    EXPECT_TRUE(digitsHaveEqualWidth(makeFont(Fonts::mono12)));
}

// What is drawn matches what is measured: a run of ones ends where a run of eights ends.
TEST(Fonts, TabularDrawingPutsDigitsInEqualCells)
{
    testing::qtApp();
    const QFont font = makeFont(Fonts::bigReading);
    // Gives the column of the rightmost pixel with any ink, or -1 for a blank image.
    auto inkRight = [&](const QString& text) {
        QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        drawTabularText(painter, QPointF(0, 45), text);
        // The painter has to let go of the image before its pixels are read.
        painter.end();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    right = std::max(right, x);
        return right;
    };
    // A trailing 8 fills its cell, so the other digits' cells show by where that 8 lands.
    EXPECT_NEAR(inkRight(QStringLiteral("1118")), inkRight(QStringLiteral("8888")), 1);
}

} // namespace
} // namespace quorvel
