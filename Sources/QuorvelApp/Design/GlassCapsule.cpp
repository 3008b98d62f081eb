/*
 * Paints a translucent capsule behind a row of tools and leaves room around it for the shadow.
 * shadowMargins enters twice, as extra layout padding in the constructor and as the inset in
 * capsuleRect; both must use the same margins, or the tools shift against the painted capsule.
 */
#include "QuorvelApp/Design/GlassCapsule.hpp"

#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

GlassCapsule::GlassCapsule(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this))
{
    const int padding = static_cast<int>(buttons::glassPadding);
    const QMargins shadow = shadowMargins();
    row_->setContentsMargins(padding + shadow.left(), padding + shadow.top(), padding + shadow.right(),
                             padding + shadow.bottom());
    row_->setSpacing(static_cast<int>(buttons::glassSpacing));
    row_->setAlignment(Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlassCapsule::addWidget(QWidget* tool)
{
    // The layout makes the tool a child of this capsule, which then deletes it along with itself.
    row_->addWidget(tool, 0, Qt::AlignVCenter);
}

QRectF GlassCapsule::capsuleRect() const
{
    return QRectF(rect().marginsRemoved(shadowMargins()));
}

void GlassCapsule::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = capsuleRect();
    const QPainterPath outline = shapes::capsule(bounds);
    // The shadow goes down first so that the fill and border lie over it. The border's radius is
    // half the height, matching the round ends.
    shapes::drawShadow(painter, outline, rgba::black.withAlpha(0.06).toQColor(), 5, QPointF(0, 2));
    painter.fillPath(outline, Theme::glass.in(appearance));
    shapes::strokeInside(painter, bounds, bounds.height() / 2, 0.5, Theme::glassBorder.in(appearance));
}

} // namespace quorvel
