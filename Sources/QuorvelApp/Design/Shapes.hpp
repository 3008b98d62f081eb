#pragma once
// Shapes shared by the components: rounded rectangles, capsules, inner borders and soft shadows.
// The design's "continuous" corners are drawn as circular ones; at these radii the difference is sub-pixel.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>
#include <vector>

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

// Whether `topLeft` lands on a whole device pixel under a plain whole-number scale: where an image made in device
// pixels can be copied as it is.
bool sitsOnDevicePixels(const QPainter& painter, QPointF topLeft);
// Copies `image`, made in device pixels, onto the painter's device with its top left at device pixel `at`: the
// same pixels as painting it there, without the raster engine's scaled-image path or its helper threads.
void copyDevicePixels(QPainter& painter, const QImage& image, QPoint at);

// A widget's picture kept in device pixels between paints and copied at the painter's origin, for a shape that
// repaints with the screen under it while it does not change: drawing an antialiased shape outright blends it
// again and hands the blend to the raster engine's helper threads. Drawn again, onto a clear image, only when
// its size, its `look` (whatever else the drawing depends on) or the pixel ratio changes. Only where
// `sitsOnDevicePixels` holds at the origin.
class KeptPicture {
public:
    void paint(QPainter& painter, const QSizeF& size, std::vector<double> look,
               const std::function<void(QPainter&)>& draw);

private:
    QImage image_;
    double scale_ = 0;
    std::vector<double> look_;
};

// A shadow kept between paints, for a large shape that is painted often (a sheet over a live screen): the
// blur runs again only when the shape (wherever it sits), its colour, blur or the device's pixel ratio
// change; otherwise the last image is drawn again, pixel for pixel what `drawShadow` draws.
class CachedShadow {
public:
    void draw(QPainter& painter, const QPainterPath& path, const QColor& color, double blur, QPointF offset);
    // Makes the shadow ready for `draw` and `drawWithin` without drawing it: blurred when anything but where it
    // sits changed since the last time. Once a paint has prepared it, `drawWithin` lays any part of it.
    void prepare(QPainter& painter, const QPainterPath& path, const QColor& color, double blur, QPointF offset);
    // Draws the part of the prepared shadow inside `area` (logical pixels), the very pixels `draw` lays there;
    // a painter without a clip copies it straight in device space, so a paint can lay a large shadow in short
    // bands without setting a clip for each.
    void drawWithin(QPainter& painter, const QRect& area);
    // How many times the blur has run.
    int renders() const { return renders_; }

private:
    // The image to copy for the painter's device, in device pixels, or null where the painter needs it drawn
    // through its transformation.
    const QImage* deviceImage(const QTransform& device);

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
    // The device image with the colour's opacity already applied, as the blend at that opacity applies it: copied
    // at full opacity it gives the same pixels with a cheaper blend.
    QImage faded_;
    QRect fadedVisible_;
    const QImage* fadedFrom_ = nullptr;
    int fadedRender_ = -1;
    double fadedRatio_ = 0;
    // Where the prepared shadow's image sits, in logical pixels.
    QPointF at_;
    int renders_ = 0;
};

// Four images along the inside edges of a rectangle, in device pixels: what a painting lays within the band
// `band` logical pixels wide along the edges, kept to be copied at later paints. Moving the rectangle by whole
// device pixels keeps them. Only where the band and the rectangle's corner sit on whole device pixels.
class EdgeStrips {
public:
    // Whether strips for `rect` of `band` sit on the painter's device pixels (a plain scale, whole pixels).
    static bool fit(const QPainter& painter, const QRectF& rect, int band);
    // Whether the kept strips were made for a rectangle of `size`, `band` and `scale` and the same `look`
    // (whatever else the painting depends on).
    bool match(const QSizeF& size, int band, double scale, const std::vector<double>& look) const;
    // Makes the strips anew, `paint` drawing the whole rectangle with its top left at the origin.
    void make(const QSizeF& size, int band, double scale, std::vector<double> look,
              const std::function<void(QPainter&)>& paint);
    // Makes the strips anew from `whole`, the rectangle painted whole in device pixels from a pixel up and left
    // of its corner.
    void cut(const QSizeF& size, int band, double scale, std::vector<double> look, const QImage& whole);
    // Copies the strips onto `painter`'s device with the rectangle's top left at `topLeft`.
    void draw(QPainter& painter, QPointF topLeft) const;
    // How many times the strips have been made.
    int renders() const { return renders_; }

private:
    // Where the strips of a rectangle of `size` lie in device pixels, remembered with what they are made for;
    // returns the strips in logical pixels.
    std::array<QRectF, 4> place(const QSizeF& size, int band, double scale, std::vector<double> look);

    QSizeF size_;
    int band_ = 0;
    double scale_ = 0;
    std::vector<double> look_;
    std::array<QImage, 4> images_;
    std::array<QRect, 4> places_;
    int renders_ = 0;
};

// A line along the inside of a large rounded outline that is painted often (a sheet's outline over a live
// screen), kept as edge strips: stroking a long outline costs far more than copying its strips, and the raster
// engine hands its blend to helper threads in many small batches. The pixels are those of `strokeInside`; where
// the strips would not sit on whole device pixels it strokes outright.
class CachedBorder {
public:
    void paint(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color);
    // How many times the line has been stroked into strips.
    int renders() const { return strips_.renders(); }

private:
    EdgeStrips strips_;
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
    int renders() const { return strips_.renders(); }

private:
    EdgeStrips strips_;
};

} // namespace quorvel::shapes
