#pragma once
// Shapes shared by the components: rounded rectangles, capsules, inner borders and soft shadows.
// The design's "continuous" corners are drawn as circular ones; at these radii the difference is sub-pixel.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace quorvel::shapes {

QPainterPath roundedRect(const QRectF& rect, double radius);
// Corners of half the shorter side.
QPainterPath capsule(const QRectF& rect);
// A line of `width` along the inside of a rounded outline (the outline itself stays within `rect`).
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color);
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
    int renders_ = 0;
};

} // namespace quorvel::shapes
