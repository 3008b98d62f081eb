// A large bordered surface painted from its kept edge strips: the same pixels as drawing it outright, drawn
// once per size and ratio, and drawn outright where the strips would not sit on whole device pixels.

#include "QuorvelApp/Design/Shapes.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Each case paints one rectangle twice, by plain fillBorderedSurface and through a CachedSurface,
// on equal transparent canvases, and compares the two images exactly. The CachedSurface lives
// across the cases of a test, so renders() is a running total that tells whether the last paint
// drew its strips anew. Both helpers must pass the same radius, colours and line width, or the
// images would differ for reasons unrelated to the strips.
const QColor fill(30, 30, 32);
const QColor border(255, 255, 255, 20);

QImage canvas(QSize size, double ratio)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QImage uncached(QSize size, double ratio, const QRectF& rect)
{
    QImage image = canvas(size, ratio);
    QPainter painter(&image);
    shapes::fillBorderedSurface(painter, rect, 12, fill, border, 0.5);
    return image;
}

QImage cached(shapes::CachedSurface& surface, QSize size, double ratio, const QRectF& rect)
{
    QImage image = canvas(size, ratio);
    QPainter painter(&image);
    surface.paint(painter, rect, 12, fill, border, 0.5);
    return image;
}

TEST(CachedSurface, PaintsWhatTheUncachedSurfacePaintsAndDrawsItsEdgesOncePerSize)
{
    const QSize size(420, 300);
    shapes::CachedSurface surface;
    struct Case {
        double ratio;
        QRectF rect;
        int renders;
    };
    // The order matters, since renders adds up: the move to (10, 7) keeps it at 1, and 380 by 290
    // raises it to 2. The last two cases keep that size and change only the ratio, which costs one
    // render each.
    for (const Case& c : {Case{2, QRectF(0, 0, 400, 280), 1}, Case{2, QRectF(10, 7, 400, 280), 1},
                          Case{2, QRectF(0, 0, 380, 290), 2}, Case{1, QRectF(3, 4, 380, 290), 3},
                          Case{3, QRectF(0, 0, 380, 290), 4}}) {
        EXPECT_EQ(cached(surface, size, c.ratio, c.rect), uncached(size, c.ratio, c.rect))
            << "ratio " << c.ratio << " at " << c.rect.x() << "," << c.rect.y() << " " << c.rect.width();
        EXPECT_EQ(surface.renders(), c.renders) << "moved, not changed, keeps its strips";
    }
}

TEST(CachedSurface, DrawsOutrightWhereTheStripsWouldNotSitOnWholePixels)
{
    const QSize size(420, 300);
    shapes::CachedSurface surface;
    // Each rectangle breaks one condition: 281 high at ratio 1.5 is 421.5 device pixels, x 0.25 at
    // ratio 2 starts on half a pixel, and a width of 20 is less than two corner radii of 12.
    for (const QRectF& rect : {QRectF(0, 0, 400, 281), QRectF(0.25, 0, 400, 280), QRectF(0, 0, 20, 280)}) {
        const double ratio = rect.height() == 281 ? 1.5 : 2;
        EXPECT_EQ(cached(surface, size, ratio, rect), uncached(size, ratio, rect)) << rect.x() << " " << rect.width();
    }
    EXPECT_EQ(surface.renders(), 0);
}

} // namespace
} // namespace quorvel
