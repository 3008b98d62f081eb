#include "QuorvelApp/Design/Shapes.hpp"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel::shapes {
namespace {

// One horizontal then vertical box-blur pass over the alpha channel; three passes approximate a Gaussian.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    // The pixels are addressed directly: a scanLine() call for every pixel of every pass made the blur of a
    // sheet-sized shadow the costliest frame the sheet has.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar* {
                return horizontal ? bits + o * stride + i * 4 + 3 : bits + i * stride + o * 4 + 3;
            };
            for (int i = 0; i < length; ++i)
                line[static_cast<size_t>(i)] = *at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? line[static_cast<size_t>(i)] : 0;
            const int span = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                *at(i) = static_cast<uchar>(sum / span);
                const int leaving = i - radius;
                const int entering = i + radius + 1;
                if (leaving >= 0)
                    sum -= line[static_cast<size_t>(leaving)];
                if (entering < length)
                    sum += line[static_cast<size_t>(entering)];
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

} // namespace

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color)
{
    const double half = width / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawPath(roundedRect(inner, std::max(0.0, radius - half)));
    painter.restore();
}

void fillBorderedSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                         const QColor& border, double borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect, radius), fill);
    strokeInside(painter, rect, radius, borderWidth, border);
    painter.restore();
}

namespace {

int shadowMargin(double blur)
{
    return static_cast<int>(std::ceil(blur * 2)) + 2;
}

double pixelRatioOf(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// The blurred, tinted mask of `path` over its bounds widened by the blur's margin, at `scale` device pixels
// per logical one.
QImage shadowImage(const QPainterPath& path, const QColor& color, double blur, double scale)
{
    const int margin = shadowMargin(blur);
    const QRectF bounds = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage image((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    {
        QPainter mask(&image);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.scale(scale, scale);
        mask.translate(-bounds.topLeft());
        mask.fillPath(path, QColor(0, 0, 0, 255));
    }
    // Three box passes of radius r spread like a Gaussian of sigma ≈ r; the design's blur radius is about 2
    // sigma.
    boxBlurAlpha(image, static_cast<int>(std::lround(blur * scale / 2)));
    // Colour the blurred mask.
    {
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue()));
    }
    image.setDevicePixelRatio(scale);
    return image;
}

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// The device pixels of `image` that are not fully transparent; a blur's outer margin rounds to nothing.
QRect visiblePart(const QImage& image)
{
    int top = image.height();
    int bottom = -1;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws `image` (a shadow made at the device's pixel ratio) with its top left at `topLeft`; only its `visible`
// device pixels can change what is below.
void drawShadowImage(QPainter& painter, const QImage& image, const QRect& visible, QPointF topLeft, const QColor& color)
{
    if (visible.isEmpty())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    // The image is made at the device's pixel ratio. Drawn through the ratio's scaling, the raster engine takes
    // it for a scaled image and samples it pixel by pixel; where its corner lands on a whole device pixel it is
    // copied in device space instead, which gives the same pixels.
    const QTransform device = painter.deviceTransform();
    const QPointF corner = device.map(topLeft);
    const double ratio = image.devicePixelRatio();
    if (device.type() <= QTransform::TxScale && device.m11() == ratio && device.m22() == ratio &&
        isWhole(corner.x()) && isWhole(corner.y())) {
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        const QPointF at(std::round(corner.x()) + visible.x(), std::round(corner.y()) + visible.y());
        painter.drawImage(QRectF(at, QSizeF(visible.size())), image, QRectF(visible));
    } else {
        painter.drawImage(topLeft, image);
    }
    painter.restore();
}

} // namespace

bool sitsOnDevicePixels(const QPainter& painter, QPointF topLeft)
{
    const QTransform device = painter.deviceTransform();
    const QPointF corner = device.map(topLeft);
    return device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() == device.m11() &&
           isWhole(device.m11()) && isWhole(corner.x()) && isWhole(corner.y());
}

void copyDevicePixels(QPainter& painter, const QImage& image, QPoint at)
{
    // Drawn through the ratio's scaling, the raster engine would take the image for a scaled one; a tall image
    // goes in pieces of fewer rows than the raster engine hands to its helper threads.
    constexpr int rows = 64;
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted() * world);
    for (int top = 0; top < image.height(); top += rows) {
        const int height = std::min(rows, image.height() - top);
        painter.drawImage(QRectF(at.x(), at.y() + top, image.width(), height), image,
                          QRectF(0, top, image.width(), height));
    }
    painter.setWorldTransform(world);
}

void KeptPicture::paint(QPainter& painter, const QSizeF& size, std::vector<double> look,
                        const std::function<void(QPainter&)>& draw)
{
    const double scale = painter.deviceTransform().m11();
    const QSize pixels = (size * scale).toSize();
    if (image_.isNull() || image_.size() != pixels || scale != scale_ || look != look_) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        QPainter made(&image_);
        made.scale(scale, scale);
        draw(made);
        scale_ = scale;
        look_ = std::move(look);
    }
    copyDevicePixels(painter, image_, painter.deviceTransform().map(QPointF(0, 0)).toPoint());
}

void drawShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double blur, QPointF offset)
{
    if (color.alpha() == 0)
        return;
    const QImage image = shadowImage(path, color, blur, pixelRatioOf(painter));
    if (image.isNull())
        return;
    const int margin = shadowMargin(blur);
    drawShadowImage(painter, image, image.rect(), path.boundingRect().topLeft() - QPointF(margin, margin) + offset,
                    color);
}

void CachedShadow::prepare(QPainter& painter, const QPainterPath& path, const QColor& color, double blur,
                           QPointF offset)
{
    // The image depends on the shape, not on where it sits: keep it at the origin and move it when drawn.
    const QPointF topLeft = path.boundingRect().topLeft();
    const QPainterPath shape = path.translated(-topLeft);
    const double scale = pixelRatioOf(painter);
    if (image_.isNull() || shape != shape_ || color != color_ || blur != blur_ || scale != scale_) {
        image_ = color.alpha() == 0 ? QImage() : shadowImage(shape, color, blur, scale);
        visible_ = visiblePart(image_);
        shape_ = shape;
        color_ = color;
        blur_ = blur;
        scale_ = scale;
        ++renders_;
    }
    const int margin = shadowMargin(blur);
    at_ = topLeft - QPointF(margin, margin) + offset;
}

const QImage* CachedShadow::deviceImage(const QTransform& device)
{
    if (image_.isNull() || device.type() > QTransform::TxScale || device.m22() != device.m11())
        return nullptr;
    const double factor = device.m11() / scale_;
    if (factor == 1)
        return &image_;
    // A painter redirected to an image of a higher ratio than its widget's (a widget rendered for a sharper
    // screen) would scale the image up pixel by pixel every frame; a copy made once at that ratio, pixel by
    // pixel the same, is copied instead.
    if (factor < 2 || !isWhole(factor))
        return nullptr;
    if (scaled_.isNull() || scaledRatio_ != device.m11() || scaledRender_ != renders_) {
        const int k = static_cast<int>(std::lround(factor));
        scaled_ = image_.scaled(image_.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled_.setDevicePixelRatio(device.m11());
        scaledVisible_ = QRect(visible_.topLeft() * k, visible_.size() * k);
        scaledRatio_ = device.m11();
        scaledRender_ = renders_;
    }
    return &scaled_;
}

void CachedShadow::draw(QPainter& painter, const QPainterPath& path, const QColor& color, double blur, QPointF offset)
{
    if (color.alpha() == 0)
        return;
    prepare(painter, path, color, blur, offset);
    if (image_.isNull())
        return;
    const QImage* image = painter.testRenderHint(QPainter::SmoothPixmapTransform) ? nullptr
                                                                                  : deviceImage(painter.deviceTransform());
    if (image == &scaled_)
        drawShadowImage(painter, scaled_, scaledVisible_, at_, color);
    else
        drawShadowImage(painter, image_, visible_, at_, color);
}

void CachedShadow::drawWithin(QPainter& painter, const QRect& area)
{
    if (image_.isNull() || visible_.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    const QImage* image = painter.testRenderHint(QPainter::SmoothPixmapTransform) ? nullptr : deviceImage(device);
    const QPointF corner = device.map(at_);
    if (image == nullptr || !isWhole(corner.x()) || !isWhole(corner.y()) || painter.hasClipping() ||
        painter.opacity() != 1) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        if (image == &scaled_)
            drawShadowImage(painter, scaled_, scaledVisible_, at_, color_);
        else
            drawShadowImage(painter, image_, visible_, at_, color_);
        painter.restore();
        return;
    }
    const QRect& visible = image == &scaled_ ? scaledVisible_ : visible_;
    if (faded_.isNull() || fadedFrom_ != image || fadedRender_ != renders_ || fadedRatio_ != device.m11()) {
        // Drawn at the colour's opacity onto nothing, each pixel becomes what the blend at that opacity lays
        // over the screen; copied at full opacity, it blends to the very same pixels.
        faded_ = QImage(image->size(), QImage::Format_ARGB32_Premultiplied);
        faded_.fill(Qt::transparent);
        QPainter fade(&faded_);
        fade.setOpacity(color_.alphaF());
        fade.drawImage(QRectF(visible), *image, QRectF(visible));
        // The faint rim of the blur rounds to nothing at the shadow's opacity: only what is left is copied.
        fadedVisible_ = visiblePart(faded_);
        fadedFrom_ = image;
        fadedRender_ = renders_;
        fadedRatio_ = device.m11();
    }
    const QPoint origin(static_cast<int>(std::lround(corner.x())), static_cast<int>(std::lround(corner.y())));
    const QRect target = device.mapRect(QRectF(area)).toAlignedRect() & fadedVisible_.translated(origin);
    if (target.isEmpty())
        return;
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(device.inverted() * world);
    painter.drawImage(QRectF(target), faded_, QRectF(target.translated(-origin)));
    painter.setWorldTransform(world);
}

namespace {

// How far the strips reach past the outline, where a thin border's antialiasing can spill at a ratio of 1.
constexpr int spill = 1;

// The four strips of an edge band `band` wide, relative to the rectangle's corner: top, bottom, left and right.
std::array<QRectF, 4> edgeStrips(const QSizeF& size, int band)
{
    const double w = size.width();
    const double h = size.height();
    return {QRectF(-spill, -spill, w + 2 * spill, band + spill), QRectF(-spill, h - band, w + 2 * spill, band + spill),
            QRectF(-spill, band, band + spill, h - 2 * band), QRectF(w - band, band, band + spill, h - 2 * band)};
}

} // namespace

bool EdgeStrips::fit(const QPainter& painter, const QRectF& rect, int band)
{
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const QPointF corner = device.map(rect.topLeft());
    return device.type() <= QTransform::TxScale && device.m22() == scale && scale > 0 && isWhole(scale) &&
           isWhole(corner.x()) && isWhole(corner.y()) && isWhole(rect.width() * scale) &&
           isWhole(rect.height() * scale) && rect.width() >= 2 * band && rect.height() >= 2 * band;
}

bool EdgeStrips::match(const QSizeF& size, int band, double scale, const std::vector<double>& look) const
{
    return renders_ > 0 && size == size_ && band == band_ && scale == scale_ && look == look_;
}

std::array<QRectF, 4> EdgeStrips::place(const QSizeF& size, int band, double scale, std::vector<double> look)
{
    const std::array<QRectF, 4> strips = edgeStrips(size, band);
    for (std::size_t i = 0; i < strips.size(); ++i)
        places_[i] = QRect((strips[i].topLeft() * scale).toPoint(), (strips[i].size() * scale).toSize());
    size_ = size;
    band_ = band;
    scale_ = scale;
    look_ = std::move(look);
    ++renders_;
    return strips;
}

void EdgeStrips::make(const QSizeF& size, int band, double scale, std::vector<double> look,
                      const std::function<void(QPainter&)>& paint)
{
    const std::array<QRectF, 4> strips = place(size, band, scale, std::move(look));
    for (std::size_t i = 0; i < strips.size(); ++i) {
        QImage image(places_[i].size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter strip(&image);
            strip.scale(scale, scale);
            strip.translate(-strips[i].topLeft());
            paint(strip);
        }
        images_[i] = std::move(image);
    }
}

void EdgeStrips::cut(const QSizeF& size, int band, double scale, std::vector<double> look, const QImage& whole)
{
    place(size, band, scale, std::move(look));
    const QPoint corner = (QPointF(spill, spill) * scale).toPoint();
    for (std::size_t i = 0; i < images_.size(); ++i)
        images_[i] = whole.copy(places_[i].translated(corner));
}

void EdgeStrips::draw(QPainter& painter, QPointF topLeft) const
{
    const QPointF corner = painter.deviceTransform().map(topLeft);
    const QPoint origin(static_cast<int>(std::lround(corner.x())), static_cast<int>(std::lround(corner.y())));
    for (std::size_t i = 0; i < images_.size(); ++i)
        copyDevicePixels(painter, images_[i], origin + places_[i].topLeft());
}

void CachedSurface::paint(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                          const QColor& border, double borderWidth)
{
    // Everything of the outline and the border lies within this band; past it the surface is plain.
    const int band = static_cast<int>(std::ceil(std::max(radius, 0.0) + borderWidth)) + 1;
    if (!EdgeStrips::fit(painter, rect, band)) {
        fillBorderedSurface(painter, rect, radius, fill, border, borderWidth);
        return;
    }
    const double scale = painter.deviceTransform().m11();
    const std::vector<double> look{radius, static_cast<double>(fill.rgba()), static_cast<double>(border.rgba()),
                                   borderWidth};
    if (!strips_.match(rect.size(), band, scale, look))
        strips_.make(rect.size(), band, scale, look, [&](QPainter& strip) {
            fillBorderedSurface(strip, QRectF(QPointF(0, 0), rect.size()), radius, fill, border, borderWidth);
        });
    painter.fillRect(rect.adjusted(band, band, -band, -band), fill);
    strips_.draw(painter, rect.topLeft());
}

void CachedBorder::paint(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color)
{
    // The strips lie over the rectangle widened to whole device pixels, the line keeping its place in it: a
    // sheet's outline drawn just outside its edge sits half a pixel off the grid at a ratio of 1.
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    QRectF box = rect;
    if (device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale) {
        const QRectF mapped = device.mapRect(rect);
        box = device.inverted().mapRect(QRectF(QPointF(std::floor(mapped.left()), std::floor(mapped.top())),
                                               QPointF(std::ceil(mapped.right()), std::ceil(mapped.bottom()))));
    }
    const QPointF inset = rect.topLeft() - box.topLeft();
    const int band = static_cast<int>(std::ceil(std::max(radius, 0.0) + width + std::max(inset.x(), inset.y()))) + 1;
    if (!EdgeStrips::fit(painter, box, band)) {
        strokeInside(painter, rect, radius, width, color);
        return;
    }
    const std::vector<double> look{radius, width, static_cast<double>(color.rgba()), inset.x(), inset.y()};
    if (!strips_.match(box.size(), band, scale, look)) {
        // A thin line is stroked pixel by pixel from where it starts, so a line cut short at a strip's edge
        // would land a unit of rounding apart: it is stroked whole, in the painter's own coordinates moved by
        // whole device pixels, and its edges are cut out of that.
        const QPointF corner = device.map(box.topLeft()) - QPointF(spill, spill) * scale;
        QImage whole(((box.size() + QSizeF(2 * spill, 2 * spill)) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter line(&whole);
            line.setTransform(painter.deviceTransform() *
                              QTransform::fromTranslate(-std::round(corner.x()), -std::round(corner.y())));
            strokeInside(line, rect, radius, width, color);
        }
        strips_.cut(box.size(), band, scale, look, whole);
    }
    strips_.draw(painter, box.topLeft());
}

} // namespace quorvel::shapes
