#pragma once
// Shapes shared by the components: rounded rectangles, capsules, inner borders and soft shadows.
// The design's "continuous" corners are drawn as circular ones; at these radii the difference is sub-pixel.

#include <QColor>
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

} // namespace quorvel::shapes
