/*
 * Paints the mark in design units, then the optional dot in points, onto one transparent image
 * that also carries its description as text metadata. Both public image functions end in the same
 * private render: quiet keeps its results in a map, while lit draws afresh on each call. A health
 * state becomes a Light first, and that Light selects the dot's colour and the wording.
 */
#include "QuorvelApp/MenuBar/PaneGlyph.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>
#include <QPainterPath>

#include <map>
#include <utility>

namespace quorvel::PaneGlyph {

namespace {

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The mark in one ink, in design units (the painter is already scaled).
void drawMark(QPainter& painter, const QColor& ink)
{
    const QRectF back(1.5, 2.5, 13, 13);
    const QRectF front(7.5, 9, 15, 12.5);
    const QRectF gap = front.adjusted(-1.6, -1.6, 1.6, 1.6);
    painter.fillPath(rounded(back, 3.5), ink);
    // The image is the mark's own layer, so clearing erases only the back pane, never what lies behind.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // The radius is the front pane's 3.8 plus the 1.6 margin, so the cleared band keeps its width
    // round the corners.
    painter.fillPath(rounded(gap, 5.4), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor faint = ink;
    faint.setAlphaF(ink.alphaF() * 0.38f);
    painter.fillPath(rounded(front, 3.8), faint);
    QPen pen(ink, 1.7);
    painter.strokePath(rounded(front, 3.8), pen);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(10.8, 14.6), QPointF(17.6, 14.6));
    painter.drawLine(QPointF(10.8, 17.8), QPointF(14.8, 17.8));
}

QImage render(std::optional<Light> dot, bool darkPanel, double ratio)
{
    // Rounding up keeps a fractional ratio from cutting off the edge: 18 points at 1.25 are 22.5
    // pixels, so the image gets 23.
    const int pixels = static_cast<int>(std::ceil(points * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale must cover the mark alone. The dot's constants already include it, so without the
    // restore the dot would shrink twice and move.
    painter.save();
    painter.scale(scale, scale);
    drawMark(painter, ink(darkPanel));
    painter.restore();
    if (dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColor(*dot));
        painter.drawEllipse(QRectF(dotX, dotY, dotSize, dotSize));
    }
    painter.end();
    image.setText(QStringLiteral("Description"), QString::fromStdString(description(dot.value_or(Light::quiet))));
    return image;
}

} // namespace

Light lightFor(HealthState state)
{
    switch (state) {
    case HealthState::allGood:
        return Light::quiet;
    case HealthState::needsLook:
        return Light::needsLook;
    case HealthState::actNow:
        break;
    }
    // Leaving actNow to the final return means a value outside the three cases also shows as the
    // most urgent light.
    return Light::actNow;
}

QColor ink(bool darkPanel)
{
    if (darkPanel)
        return Qt::white;
    QColor black(0, 0, 0);
    black.setAlphaF(0.85f);
    return black;
}

QColor dotColor(Light light)
{
    // The system red and orange of a dark panel.
    return light == Light::actNow ? QColor(255, 69, 58) : QColor(255, 159, 10);
}

std::string description(Light light)
{
    switch (light) {
    case Light::quiet:
        return tr("Quorvel, all good");
    case Light::needsLook:
        return tr("Quorvel, needs a look");
    case Light::actNow:
        break;
    }
    return tr("Quorvel, act now");
}

// The reference stays valid for the rest of the program, because map entries do not move and none
// is erased. Calls must not overlap on different threads, since the map is filled without a lock.
const QImage& quiet(bool darkPanel, double devicePixelRatio)
{
    static std::map<std::pair<bool, double>, QImage> made;
    auto [it, inserted] = made.try_emplace({darkPanel, devicePixelRatio});
    if (inserted)
        it->second = render(std::nullopt, darkPanel, devicePixelRatio);
    return it->second;
}

QImage lit(Light light, bool darkPanel, double devicePixelRatio)
{
    return render(light, darkPanel, devicePixelRatio);
}

} // namespace quorvel::PaneGlyph
