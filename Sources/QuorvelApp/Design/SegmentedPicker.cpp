/*
 * Shows the options as child buttons over a track and a raised capsule that the parent paints. A
 * click runs tap(), which sets the checked states again from selection_ and passes the option's
 * value to the callback; setSelection() is what changes selection_, after which it syncs the
 * buttons and repaints. The size hint, the button positions and the raised capsule all take their
 * geometry from segmentFrames(), which keeps the titles and the highlight aligned.
 */
#include "QuorvelApp/Design/SegmentedPicker.hpp"

#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {
namespace {

QFont segmentFont()
{
    // Used both by the buttons and for measuring in segmentFrames(), so widths match the font the
    // titles are drawn in.
    return systemFont(buttons::segmentFontSize, FontWeight::medium);
}

// One segment: its title, clickable on its capsule. The picker draws the raised capsule behind it (so its
// shadow is not cut at the segment's edge) and decides the checked state; a click never toggles it.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setFont(segmentFont());
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // A checkable button would otherwise flip its state on a click; left empty, the state changes
    // through setChecked() in syncSegments().
    void nextCheckState() override {}
    bool hitButton(const QPoint& position) const override
    {
        // The corners outside the capsule do not react to a click, although they belong to the
        // button's rectangle.
        return shapes::capsule(QRectF(rect())).contains(QPointF(position));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen((isChecked() ? Theme::label : Theme::label2).in(appearanceOf(this)));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(std::vector<Option> options, QVariant selection, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (size_t i = 0; i < options_.size(); ++i) {
        auto* segment = new SegmentButton(options_[i].title, this);
        // The captured index stays valid because options_ is filled once, in the constructor, and
        // not changed afterwards.
        QObject::connect(segment, &QAbstractButton::clicked, this, [this, i] { tap(i); });
        segments_.push_back(segment);
    }
    syncSegments();
    placeSegments();
    resize(sizeHint());
}

void SegmentedPicker::setSelection(const QVariant& value)
{
    // A caller may set the current value again, for example on each refresh, without causing a
    // repaint.
    if (value == selection_)
        return;
    selection_ = value;
    syncSegments();
    update();
}

void SegmentedPicker::tap(size_t index)
{
    // The tapped segment's button must not look checked unless the caller takes the value.
    syncSegments();
    if (onSelect_)
        onSelect_(options_[index].value);
}

void SegmentedPicker::syncSegments()
{
    const int selected = selectedIndex();
    for (size_t i = 0; i < segments_.size(); ++i)
        segments_[i]->setChecked(static_cast<int>(i) == selected);
}

int SegmentedPicker::selectedIndex() const
{
    // The first match wins: if two options carry equal values, the earlier one is highlighted even
    // when the later one was tapped.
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
    // The last frame's right edge already includes the left inset, so it is taken off here and
    // both insets are added below. With an inset of 2 and widths of 50 and 60, the last frame ends
    // at 112, the content is 110 and the hint is 114 wide.
    const double content = frames.empty() ? 0 : frames.back().right() - buttons::pickerInset;
    return {static_cast<int>(std::ceil(content + 2 * buttons::pickerInset)),
            static_cast<int>(buttons::pickerHeight)};
}

void SegmentedPicker::resizeEvent(QResizeEvent*)
{
    placeSegments();
}

void SegmentedPicker::placeSegments()
{
    const std::vector<QRectF> frames = segmentFrames();
    // Buttons need whole pixels, so each frame is rounded here, while the raised capsule is
    // painted from the exact fractional frame.
    for (size_t i = 0; i < segments_.size(); ++i)
        segments_[i]->setGeometry(frames[i].toRect());
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::capsule(QRectF(rect())), Theme::fill.in(appearance));
    const int selected = selectedIndex();
    // No option matches the selection, so the bare track is all there is to draw.
    if (selected < 0)
        return;
    const QPainterPath raised = shapes::capsule(segmentFrames()[static_cast<size_t>(selected)]);
    // Painted before the capsule, whose fill then covers the part of the shadow beneath it.
    shapes::drawShadow(painter, raised, rgba::black.withAlpha(0.12).toQColor(), 1.5, QPointF(0, 1));
    painter.fillPath(raised, Theme::segmentOn.in(appearance));
}

} // namespace quorvel
