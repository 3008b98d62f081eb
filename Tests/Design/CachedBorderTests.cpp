// A large outline's line kept as edge strips: the pixels of stroking it outright over whatever lies below (but
// for a unit of rounding where the line's pieces overlap), stroked again only when its size, colour or the
// pixel ratio changes.

#include "QuorvelApp/Design/Shapes.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quorvel {
namespace {

// A backdrop of varied, partly translucent pixels, so a blend that differs anywhere shows.
QImage backdrop(QSize size, double ratio)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 128 + (x * y) % 128));
    image.setDevicePixelRatio(ratio);
    return image;
}

struct Line {
    QRectF rect;
    QColor color;
};

QImage outright(QSize size, double ratio, const Line& line)
{
    QImage image = backdrop(size, ratio);
    QPainter painter(&image);
    shapes::strokeInside(painter, line.rect, 22, 0.5, line.color);
    return image;
}

QImage kept(shapes::CachedBorder& border, QSize size, double ratio, const Line& line)
{
    QImage image = backdrop(size, ratio);
    QPainter painter(&image);
    border.paint(painter, line.rect, 22, 0.5, line.color);
    return image;
}

// How far the kept line strays from the outright one: the pixels that differ, and by how much at most. The
// line blends the few pixels where its pieces meet twice; kept, those are blended once onto nothing and then
// onto the backdrop, a unit of rounding apart.
struct Strayed {
    int pixels = 0;
    int most = 0;
};

Strayed strayed(const QImage& kept, const QImage& outright)
{
    Strayed result;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            const QRgb a = kept.pixel(x, y);
            const QRgb b = outright.pixel(x, y);
            if (a == b)
                continue;
            ++result.pixels;
            result.most = std::max({result.most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    return result;
}

TEST(CachedBorder, LaysThePixelsOfTheOutrightLineAndStrokesOncePerSizeColourAndRatio)
{
    const QSize size(460, 360);
    const QColor light(0, 0, 0, 31);
    const QColor dark(255, 255, 255, 36);
    shapes::CachedBorder border;
    struct Case {
        const char* name;
        double ratio;
        Line line;
        int renders;
    };
    for (const Case& c : {Case{"first", 2, {QRectF(39.5, 29.5, 361, 281), light}, 1},
                          Case{"moved", 2, {QRectF(59.5, 9.5, 361, 281), light}, 1},
                          Case{"taller", 2, {QRectF(59.5, 9.5, 361, 301), light}, 2},
                          Case{"dark", 2, {QRectF(59.5, 9.5, 361, 301), dark}, 3},
                          Case{"ratio 1, off the grid", 1, {QRectF(59.5, 9.5, 361, 301), dark}, 4},
                          Case{"ratio 1, moved", 1, {QRectF(20.5, 30.5, 361, 301), dark}, 4},
                          Case{"ratio 3", 3, {QRectF(20.5, 30.5, 361, 301), dark}, 5}}) {
        const Strayed off = strayed(kept(border, size, c.ratio, c.line), outright(size, c.ratio, c.line));
        EXPECT_LE(off.most, 1) << c.name;
        EXPECT_LT(off.pixels, 100) << c.name << ": only where the line's pieces meet";
        EXPECT_EQ(border.renders(), c.renders) << c.name;
    }
}

} // namespace
} // namespace quorvel
