/*
 * Scales every measure from the requested edge length, so one routine draws each icon size. A
 * gradient tile goes down first and PaneGlyph's shared dotless mark is drawn centred over it.
 */
#include "QuorvelApp/MenuBar/AppIconArt.hpp"

#include "QuorvelApp/MenuBar/PaneGlyph.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::AppIconArt {

QImage render(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(pixels * 0.06, pixels * 0.06, pixels * 0.88, pixels * 0.88);
    QPainterPath square;
    square.addRoundedRect(tile, pixels * 0.2, pixels * 0.2);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(64, 156, 255));
    fill.setColorAt(1, QColor(10, 100, 210));
    painter.fillPath(square, fill);
    // The glyph's 18-point image, drawn at 60 % of the tile.
    const double glyph = tile.width() * 0.6;
    // The ratio asks for a mark close to its drawn size, so little resampling is left. At 256
    // pixels the tile is 225.28 wide, glyph is 135.17 and the ratio is about 7.51, which gives a
    // 136-pixel mark.
    const QImage mark = PaneGlyph::quiet(true, glyph / PaneGlyph::points);
    painter.drawImage(QRectF(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph), mark);
    return image;
}

QIcon icon()
{
    QIcon made;
    for (int pixels : sizes)
        made.addPixmap(QPixmap::fromImage(render(pixels)));
    return made;
}

} // namespace quorvel::AppIconArt
