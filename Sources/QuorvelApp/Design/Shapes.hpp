#pragma once
// Shapes shared by the components: rounded rectangles, capsules, inner borders and soft shadows.
// The design's "continuous" corners are drawn as circular ones; at these radii the difference is sub-pixel.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

namespace quorvel::shapes {

QPainterPath roundedRect(const QRectF& rect, double radius);
// Corners of half the shorter side.
QPainterPath capsule(const QRectF& rect);
// A line of `width` along the inside of a rounded outline (the outline itself stays within `rect`).
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color);
// A rounded surface of one colour with a `borderWidth` line of `border` along the inside of its outline.
void fillBorderedSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                         const QColor& border, double borderWidth);

// A blurred shadow of `path`, offset by `offset`; `blur` is the blur radius in logical pixels.
void drawShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double blur,
                QPointF offset);

// A shadow kept between paints, for a large shape that is painted often (a sheet over a live screen): the
// blur runs again only when the shape (wherever it sits), its colour, blur or the device's pixel ratio
// change; otherwise the last image is drawn again, pixel for pixel what `drawShadow` draws.
class CachedShadow {
public:
    void draw(QPainter& painter, const QPainterPath& path, const QColor& color, double blur, QPointF offset);
    // How many times the blur has run.
    int renders() const { return renders_; }

private:
    QPainterPath shape_;
    QColor color_;
    double blur_ = -1;
    double scale_ = 0;
    QImage image_;
    QRect visible_;
    // The image scaled up for a device of a whole multiple of its ratio, for the blur it was made from.
    QImage scaled_;
    QRect scaledVisible_;
    double scaledRatio_ = 0;
    int scaledRender_ = -1;
    int renders_ = 0;
};

// A bordered surface kept between paints, for a large one painted often (a screen's pane): its edge band (the
// rounded corners and the border) is drawn once into four strips and copied afterwards, and the inside is one
// plain fill. Stroking the border is by far the costliest part of the surface, and the stroke of a long thin
// outline is handed to the raster engine's helper threads in many small batches. The pixels are those of
// `fillBorderedSurface`; only the antialiased pixels just outside the rounded corners can differ by a unit of
// rounding, as the strips are blended onto what lies below instead of being drawn onto it. Where the device's
// pixel grid does not line up with the strips (a fractional ratio, a rotated painter) it draws uncached.
class CachedSurface {
public:
    void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border,
               double borderWidth);
    // How many times the edge band has been drawn.
    int renders() const { return renders_; }

private:
    bool matches(const QSizeF& size, double radius, const QColor& fill, const QColor& border, double borderWidth,
                 double scale) const;

    QSizeF size_;
    double radius_ = -1;
    QColor fill_;
    QColor border_;
    double borderWidth_ = -1;
    double scale_ = 0;
    int band_ = 0;
    std::array<QImage, 4> strips_;
    int renders_ = 0;
};

} // namespace quorvel::shapes
