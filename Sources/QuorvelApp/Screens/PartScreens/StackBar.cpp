/*
 * Paints segments side by side as coloured rectangles whose positions come from the layout
 * function. The spans are worked out afresh on each paint from the current width, so a resize or
 * new segments need no stored geometry.
 */
#include "QuorvelApp/Screens/PartScreens/StackBar.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Screens/PartScreens/StackBarLayout.hpp"

#include <QPainter>

#include <cmath>

namespace quorvel {

StackBar::StackBar(std::vector<Segment> segments, double height, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments))
{
    // Rounded up to whole pixels, so a height of 7.5 becomes 8.
    setFixedHeight(static_cast<int>(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void StackBar::setSegments(std::vector<Segment> segments)
{
    segments_ = std::move(segments);
    update();
}

void StackBar::paintEvent(QPaintEvent*)
{
    std::vector<double> values;
    values.reserve(segments_.size());
    for (const Segment& segment : segments_)
        values.push_back(segment.value);
    const std::vector<stackBar::Span> spans = stackBar::layout(values, width());
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip has to be set before the fills: the rectangles have square corners, and the capsule
    // alone rounds the bar's ends.
    painter.setClipPath(shapes::capsule(QRectF(rect())));
    // The layout returns one span per value in the same order, so index i names the same segment
    // in both lists.
    for (size_t i = 0; i < spans.size(); ++i)
        if (spans[i].width > 0)
            painter.fillRect(QRectF(spans[i].x, 0, spans[i].width, height()), segments_[i].color.in(appearance));
}

} // namespace quorvel
