/*
 * Draws the fan curve and turns pointer, key and assistive input into edits of it. The handles are
 * child widgets that hold only an index and pass input to the editor, which asks the geometry
 * functions for a new curve. During a drag the result lives in live_, and shownCurve() prefers it
 * to the stored policy, so painting, handle positions and spoken values agree. endDrag() and
 * step() hand the curve to fan control. After a change to the curve or the range, syncHandles()
 * must run as well as update(), because the handles are separate widgets.
 */
#include "QuorvelApp/Screens/Heat/FanCurveEditor.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelApp/Screens/Heat/FanCurveAccessibility.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QPointF qt(const fanCurve::Point& point)
{
    return {point.x, point.y};
}

fanCurve::Point ours(const QPointF& point)
{
    return {point.x(), point.y()};
}

QFont digits(double size, FontWeight weight = FontWeight::regular)
{
    return makeFont(FontStyle{size, weight, FontDesign::standard, true});
}

// Text centred on a point, never wrapped, and moved in just enough to stay inside the editor (the "100°"
// under the plot's right edge would otherwise be cut by the 8 points left there).
void drawCentred(QPainter& painter, const QString& text, const QPointF& centre, double editorWidth)
{
    const QFontMetricsF metrics(painter.font());
    // The 2 extra units are slack around the measured text. In an editor 400 wide, "100°" is
    // centred on 392; with a box 26 wide its left edge would be 379 and is pulled back to 374. The
    // inner max keeps the upper bound from falling below 0 when the text is wider than the editor,
    // since std::clamp needs ordered bounds.
    const double width = metrics.horizontalAdvance(text) + 2;
    const double left = std::clamp(centre.x() - width / 2, 0.0, std::max(editorWidth - width, 0.0));
    const QRectF box(left, centre.y() - metrics.height() / 2, width, metrics.height());
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

FanCurveEditor::Handle::Handle(FanCurveEditor& editor, int index)
    : QWidget(&editor), editor_(editor), index_(index)
{
    // Sized for the larger, dragged knob: 15 + 2 * 8 = 31. The knob can then grow from 13 to 15
    // during a drag without the widget changing size or position.
    const int side = draggedKnob + 2 * reach;
    setFixedSize(side, side);
    // Strong focus lets both Tab and a click focus the handle, which the arrow keys depend on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(q(fanCurve::handleName(static_cast<std::size_t>(index))));
}

void FanCurveEditor::Handle::adjust(bool up)
{
    editor_.step(index_, up);
}

void FanCurveEditor::Handle::place(const fanCurve::Point& centre)
{
    // Widgets sit on whole pixels, so the knob's centre can be up to half a pixel off the curve: a
    // centre at x 190 gives 190 - 15.5 = 174.5, which rounds to 175.
    move(static_cast<int>(std::lround(centre.x - width() / 2.0)), static_cast<int>(std::lround(centre.y - height() / 2.0)));
}

void FanCurveEditor::Handle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    // The size depends on the editor's drag state, so a handle has to be repainted when a drag
    // starts or ends; syncHandles() asks for that.
    const double side = editor_.dragged() == index_ ? draggedKnob : knob;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF circle(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::pane.in(appearance));
    painter.drawEllipse(circle);
    // The border sits inside the knob's edge.
    painter.setPen(QPen(Theme::blue.in(appearance), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::blue.in(appearance).lighter(130), 1.5));
        painter.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    }
}

void FanCurveEditor::Handle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag starts at once: even a press without a move puts the point where it was pressed.
    editor_.dragTo(index_, ours(mapToParent(event->position())));
}

void FanCurveEditor::Handle::mouseMoveEvent(QMouseEvent* event)
{
    // The event's position is relative to the handle, which itself moves with every drag step.
    // Mapping it to the editor gives the coordinates the plot uses. Qt keeps sending moves to the
    // pressed widget, so the drag goes on when the pointer leaves it.
    if (event->buttons() & Qt::LeftButton)
        editor_.dragTo(index_, ours(mapToParent(event->position())));
}

void FanCurveEditor::Handle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        editor_.endDrag();
}

void FanCurveEditor::Handle::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        adjust(true);
        return;
    case Qt::Key_Down:
    case Qt::Key_Left:
        adjust(false);
        return;
    default:
        // Keys not used here go to the base class, which leaves them unaccepted so that the parent
        // can have them.
        QWidget::keyPressEvent(event);
    }
}

FanCurveEditor::FanCurveEditor(FanControl& fans, fanCurve::SpeedRange range, std::optional<double> nowCelsius,
                               QWidget* parent)
    : QWidget(parent), fans_(fans), range_(range), nowCelsius_(nowCelsius)
{
    setFixedHeight(editorHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(q(quorvel::tr("Fan curve")));
    // Comes before the first handle is made. Qt keeps the interface it first creates for a widget,
    // so a handle asked about earlier would stay a plain widget to assistive technologies.
    installFanCurveAccessibility();
    syncHandles();
}

QSize FanCurveEditor::sizeHint() const
{
    return {400, editorHeight};
}

fanCurve::Plot FanCurveEditor::plot() const
{
    return fanCurve::plot(width(), height());
}

FanCurve FanCurveEditor::shownCurve() const
{
    return live_ ? *live_ : fans_.policy().curve;
}

void FanCurveEditor::setInputs(fanCurve::SpeedRange range, std::optional<double> nowCelsius)
{
    // Unchanged inputs cost no handle update or repaint, so callers may pass them as often as they
    // like.
    if (range.min == range_.min && range.max == range_.max && nowCelsius == nowCelsius_)
        return;
    range_ = range;
    nowCelsius_ = nowCelsius;
    // The spoken values contain rpm, so a new range changes them even when the curve stays the
    // same.
    syncHandles();
    update();
}

void FanCurveEditor::policyChanged()
{
    // If the policy changes during a drag, shownCurve() still returns the live copy, so the handle
    // under the pointer does not jump.
    syncHandles();
    update();
}

void FanCurveEditor::dragTo(int index, const fanCurve::Point& location)
{
    dragged_ = index;
    // The first call starts from the stored curve, because live_ is still empty; later calls build
    // on the previous result. Fan control is not touched here.
    live_ = fanCurve::dragged(shownCurve(), index, plot(), location);
    syncHandles();
    update();
}

void FanCurveEditor::endDrag()
{
    // Without a live curve, as when a release comes with no drag before it, nothing is written to
    // the policy.
    if (live_) {
        const FanCurve curve = *live_;
        // The lambda refers to a local copy, so it relies on update() running it before returning.
        fans_.update([&curve](FanPolicy& policy) { policy.curve = curve; });
    }
    // Once this is cleared, shownCurve() reads the policy again, so the handles and the line are
    // refreshed afterwards to show what is stored there.
    live_.reset();
    dragged_.reset();
    syncHandles();
    update();
}

void FanCurveEditor::step(int index, bool up)
{
    // From the curve as drawn; a step past share 1 (or below 0) leaves the curve as it was, so nothing is
    // stored.
    const FanCurve curve = fanCurve::stepped(shownCurve(), index, up);
    fans_.update([&curve](FanPolicy& policy) { policy.curve = curve; });
    // The handle moves and tells its new value at once, not at the screen's next redraw.
    syncHandles();
    update();
}

void FanCurveEditor::syncHandles()
{
    const FanCurve curve = shownCurve();
    const std::vector<FanCurve::Point>& points = curve.points();
    // Handles are removed and added only at the end, so handle i keeps belonging to point i and
    // the remaining ones keep their focus. Going from 5 points to 4 deletes only the handle with
    // index 4.
    while (handles_.size() > points.size()) {
        delete handles_.back();
        handles_.pop_back();
    }
    while (handles_.size() < points.size()) {
        auto* handle = new Handle(*this, static_cast<int>(handles_.size()));
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        handle->show();
        handles_.push_back(handle);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The accessible description is what HandleAccessible reports as the slider's value, so it
        // has to be renewed whenever the curve or the range changes.
        handles_[i]->setAccessibleDescription(q(fanCurve::handleValue(points[i], range_)));
        handles_[i]->update();
    }
    layoutHandles();
}

void FanCurveEditor::layoutHandles()
{
    const fanCurve::Plot area = plot();
    const FanCurve curve = shownCurve();
    // Both counts are checked because a resize can arrive after the stored curve has changed its
    // number of points but before syncHandles() has matched the handles to it.
    for (std::size_t i = 0; i < handles_.size() && i < curve.points().size(); ++i)
        handles_[i]->place(area.at(curve.points()[i].celsius, curve.points()[i].share));
}

void FanCurveEditor::resizeEvent(QResizeEvent*)
{
    // A new size moves the points but changes neither their number nor their values, so placing
    // the handles is enough.
    layoutHandles();
}

void FanCurveEditor::paintEvent(QPaintEvent*)
{
    // Painted from back to front: grid and labels, curve, now marker, bubble. The handles are
    // child widgets, so Qt paints them over all of this.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const fanCurve::Plot area = plot();
    const FanCurve curve = shownCurve();

    // The grid: three speed lines with their labels, and temperature labels under the plot.
    painter.setFont(digits(10));
    for (double share : {0.0, 0.5, 1.0}) {
        painter.setPen(QPen(Theme::chartGrid.in(appearance), 1));
        painter.drawLine(QPointF(area.x, area.yOf(share)), QPointF(area.maxX(), area.yOf(share)));
    }
    painter.setPen(Theme::label3.in(appearance));
    // Only the label's vertical centre is used. The text is right-aligned in a box ending at 32,
    // which leaves 6 free before the plot's left edge at 38.
    for (const fanCurve::Label& label : fanCurve::speedLabels(area, range_))
        painter.drawText(QRectF(0, label.centre.y - 8, 32, 16), Qt::AlignRight | Qt::AlignVCenter, q(label.text));
    for (const fanCurve::Label& label : fanCurve::temperatureLabels(area))
        drawCentred(painter, q(label.text), qt(label.centre), width());

    // The line, flat beyond the first and last points.
    const std::vector<fanCurve::Point> line = fanCurve::line(area, curve);
    if (!line.empty()) {
        QPainterPath path(qt(line.front()));
        for (std::size_t i = 1; i < line.size(); ++i)
            path.lineTo(qt(line[i]));
        painter.setPen(QPen(Theme::blue.in(appearance), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

    if (std::optional<fanCurve::NowMarker> marker = fanCurve::nowMarker(area, curve, nowCelsius_)) {
        const QColor orange = Theme::orange.in(appearance);
        QPen dashed(orange, 1);
        // Dash lengths count in pen widths; with a pen of width 1 they are 3 units on and 3 off.
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        // The dashed line drops from the curve to the bottom of the plot, linking the marker to
        // the temperature scale.
        painter.drawLine(qt(marker->point), QPointF(marker->point.x, area.maxY()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(orange);
        painter.drawEllipse(qt(marker->point), 4.5, 4.5);
        painter.setFont(digits(10.5));
        painter.setPen(Theme::label3.in(appearance));
        drawCentred(painter, q(marker->label), qt(marker->labelCentre), width());
    }

    // The bubble over the dragged handle: its top 26 above the knob's top.
    if (dragged_ && *dragged_ >= 0 && *dragged_ < static_cast<int>(curve.points().size())) {
        const FanCurve::Point& point = curve.points()[static_cast<std::size_t>(*dragged_)];
        const fanCurve::Point centre = area.at(point.celsius, point.share);
        const QString text = q(fanCurve::bubble(point, range_));
        const QFont font = digits(11, FontWeight::medium);
        const QFontMetricsF metrics(font);
        // The padding is 7 at each side and 3 above and below the text.
        const double width = metrics.horizontalAdvance(text) + 14;
        const double height = metrics.height() + 6;
        // In an editor 190 high, a point at share 0.5 has its centre at y 96, so the bubble's top
        // is 96 - 7.5 - 26 = 62.5.
        const double top = centre.y - Handle::draggedKnob / 2.0 - 26;
        const QRectF box(centre.x - width / 2, top, width, height);
        const QPainterPath capsule = shapes::capsule(box);
        // The shadow goes first so that the filled capsule covers its inner part.
        shapes::drawShadow(painter, capsule, QColor(0, 0, 0, 46), 3, QPointF(0, 1));
        painter.fillPath(capsule, Theme::pane.in(appearance));
        painter.setFont(font);
        painter.setPen(Theme::label.in(appearance));
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace quorvel
