#include "QuorvelApp/Design/SegmentedPicker.hpp"

#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {
namespace {

QFont segmentFont()
{
    return systemFont(buttons::segmentFontSize, FontWeight::medium);
}

} // namespace

SegmentedPicker::SegmentedPicker(std::vector<Option> options, QVariant selection, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void SegmentedPicker::setSelection(const QVariant& value)
{
    if (value == selection_)
        return;
    selection_ = value;
    update();
}

int SegmentedPicker::selectedIndex() const
{
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].value == selection_)
            return static_cast<int>(i);
    return -1;
}

std::vector<QRectF> SegmentedPicker::segmentFrames() const
{
    const QFontMetricsF metrics(segmentFont());
    std::vector<QRectF> frames;
    double x = buttons::pickerInset;
    for (const Option& option : options_) {
        const double width = buttons::segmentWidth(metrics.horizontalAdvance(option.title));
        frames.emplace_back(x, buttons::pickerInset, width, buttons::segmentHeight);
        x += width;
    }
    return frames;
}

QSize SegmentedPicker::sizeHint() const
{
    const std::vector<QRectF> frames = segmentFrames();
    const double content = frames.empty() ? 0 : frames.back().right() - buttons::pickerInset;
    return {static_cast<int>(std::ceil(content + 2 * buttons::pickerInset)),
            static_cast<int>(buttons::pickerHeight)};
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::vector<QRectF> frames = segmentFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!shapes::capsule(frames[i]).contains(event->position()))
            continue;
        selection_ = options_[i].value;
        update();
        if (onSelect_)
            onSelect_(selection_);
        return;
    }
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::capsule(QRectF(rect())), Theme::fill.in(appearance));

    const std::vector<QRectF> frames = segmentFrames();
    const int selected = selectedIndex();
    const QFont font = segmentFont();
    painter.setFont(font);
    for (size_t i = 0; i < frames.size(); ++i) {
        const bool isSelected = static_cast<int>(i) == selected;
        if (isSelected) {
            const QPainterPath raised = shapes::capsule(frames[i]);
            shapes::drawShadow(painter, raised, rgba::black.withAlpha(0.12).toQColor(), 1.5, QPointF(0, 1));
            painter.fillPath(raised, Theme::segmentOn.in(appearance));
        }
        painter.setPen((isSelected ? Theme::label : Theme::label2).in(appearance));
        painter.drawText(frames[i], Qt::AlignCenter | Qt::TextSingleLine, options_[i].title);
    }
}

} // namespace quorvel
