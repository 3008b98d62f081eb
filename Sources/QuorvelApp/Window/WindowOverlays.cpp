#include "QuorvelApp/Window/WindowOverlays.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPropertyAnimation>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

void fadeIn(QWidget* widget, int milliseconds)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(milliseconds);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Drawing through the effect costs a pass per frame; it goes once the panel is fully shown.
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void fadeOutAndDelete(QWidget* widget, int milliseconds)
{
    // The leaving panel must not take a click meant for what is under it, nor act twice.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A fade-in still running would take the effect away when it ends.
    for (QPropertyAnimation* running : widget->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
        running->stop();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    const double from = effect != nullptr ? effect->opacity() : 1.0;
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(static_cast<int>(milliseconds * from));
    animation->setStartValue(from);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->deleteLater(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {

constexpr int sheetRadius = 22;

// What the sheet's surface covers fully: its frame but for the squares of its rounded corners.
QRegion coveredBySheet(const QRect& frame)
{
    const int r = std::min({sheetRadius, frame.width() / 2, frame.height() / 2});
    return QRegion(frame.adjusted(r, 0, -r, 0)) + QRegion(frame.adjusted(0, r, 0, -r));
}

// The squares at the sheet's corners that its rounded surface covers only in part.
std::array<QRect, 4> cornerSquares(const QRect& frame)
{
    const int r = std::min({sheetRadius, frame.width() / 2, frame.height() / 2});
    return {QRect(frame.left(), frame.top(), r, r), QRect(frame.right() + 1 - r, frame.top(), r, r),
            QRect(frame.left(), frame.bottom() + 1 - r, r, r), QRect(frame.right() + 1 - r, frame.bottom() + 1 - r, r, r)};
}

// Calls `paint` for `area` cut into bands short enough that the raster engine blends each on this thread: it
// hands a blend of a few dozen device rows or more to helper threads in pieces, and for the overlay's
// window-wide dim and shadow that hand-off cost more CPU than the blending itself. `scale` is device pixels per
// logical one.
template <typename Paint>
void inShortBands(const QRegion& area, double scale, Paint paint)
{
    const int rows = std::max(1, static_cast<int>(16 / std::max(1.0, scale)));
    for (const QRect& part : area)
        for (int top = part.top(); top <= part.bottom(); top += rows)
            paint(QRect(part.left(), top, part.width(), std::min(rows, part.bottom() + 1 - top)));
}

} // namespace

SheetOverlay::SheetOverlay(QWidget* sheet, int top, std::function<void()> onDimClick, QWidget* parent)
    : QWidget(parent), sheet_(sheet), top_(top), onDimClick_(std::move(onDimClick))
{
    sheet_->setParent(this);
    sheet_->show();
    if (parent != nullptr)
        parent->installEventFilter(this);
    place();
}

bool SheetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::place()
{
    if (parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
    const QSize size = sheet_->sizeHint().boundedTo(QSize(width() - 40, height() - top_ - 20)).expandedTo(QSize(1, 1));
    sheet_->setGeometry((width() - size.width()) / 2, top_, size.width(), size.height());
    QRegion mask(shapes::roundedRect(QRectF(QPointF(0, 0), QSizeF(size)), sheetRadius).toFillPolygon().toPolygon());
    sheet_->setMask(mask);
}

void SheetOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const QRect frame = sheet_->geometry();
    // Nothing of the dim, the shadow or the outline shows where the surface covers, and blending them over the
    // whole window was most of what a repaint under the sheet cost: they are laid only around it.
    const QRegion covered = coveredBySheet(frame) & event->region();
    for (const QRect& part : covered)
        painter.fillRect(part, Theme::pane.in(appearance));
    const QRegion around = event->region() - covered;
    const QColor dim = Theme::sheetDim.in(appearance);
    const QRectF outline(frame);
    const QPainterPath surface = shapes::roundedRect(outline, sheetRadius);
    shadow_.prepare(painter, surface, QColor(0, 0, 0, 71), 45, QPointF(0, 30));
    inShortBands(around, std::abs(painter.deviceTransform().m11()), [&](const QRect& band) {
        painter.fillRect(band, dim);
        shadow_.drawWithin(painter, band);
    });
    // The surface's rounded corners, smooth where the sheet's own mask is stepped; the rest of it is the sheet's.
    QRegion corners;
    for (const QRect& corner : cornerSquares(frame))
        corners += corner;
    corners &= around;
    if (!corners.isEmpty()) {
        painter.setClipRegion(corners);
        painter.fillPath(surface, Theme::pane.in(appearance));
        painter.setClipping(false);
    }
    border_.paint(painter, outline.adjusted(-0.5, -0.5, 0.5, 0.5), sheetRadius, 0.5, Theme::sheetBorder.in(appearance));
}

void SheetOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!sheet_->geometry().contains(event->position().toPoint()) && onDimClick_)
        onDimClick_();
    event->accept();
}

void SheetOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

Toast::Toast(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleDescription(QStringLiteral("static text"));
    transition_.setDuration(transitionMilliseconds);
    transition_.setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(&transition_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { setProgress(value.toDouble()); });
    QObject::connect(&transition_, &QVariantAnimation::finished, this, [this] {
        if (leaving_)
            hide();
    });
    hide();
}

void Toast::present(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    if (isHidden() || leaving_) {
        leaving_ = false;
        show();
        slideTo(1);
    }
    place();
    update();
}

void Toast::dismiss()
{
    if (isHidden() || leaving_)
        return;
    leaving_ = true;
    slideTo(0);
}

void Toast::slideTo(double target)
{
    transition_.stop();
    // A reversal mid-way takes only the part of the time that is left to cover.
    const double distance = std::abs(target - progress_);
    transition_.setDuration(std::max(1, static_cast<int>(std::lround(transitionMilliseconds * distance))));
    transition_.setStartValue(progress_);
    transition_.setEndValue(target);
    transition_.start();
}

void Toast::setProgress(double progress)
{
    progress_ = progress;
    place();
    update();
}

void Toast::place()
{
    const QFont font = systemFont(13, FontWeight::medium);
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text_))) + 32;
    if (parentWidget() == nullptr)
        return;
    const QRect area = parentWidget()->rect();
    // At 0 the capsule sits just below the window's bottom edge.
    const double below = (1 - progress_) * (bottomMargin + height);
    const int top = area.height() - bottomMargin - height + static_cast<int>(std::lround(below));
    setGeometry((area.width() - width) / 2, top, width, height);
}

void Toast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(progress_, 0.0, 1.0));
    painter.fillPath(shapes::capsule(QRectF(rect())), QColor(0, 0, 0, 209));
    painter.setFont(systemFont(13, FontWeight::medium));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

WindowButton::WindowButton(Role role, QWidget* parent) : QAbstractButton(parent), role_(role)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_Hover);
    static const char* names[] = {"Close", "Minimise", "Zoom"};
    setAccessibleName(QString::fromLatin1(names[static_cast<int>(role)]));
}

void WindowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    static const QColor fills[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(fills[static_cast<int>(role_)]);
    painter.drawEllipse(QRectF(0.5, 0.5, diameter - 1, diameter - 1));
    if (!hovered_)
        return;
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1.2, Qt::SolidLine, Qt::RoundCap));
    const double c = diameter / 2.0;
    switch (role_) {
    case Role::close:
        painter.drawLine(QPointF(c - 2.5, c - 2.5), QPointF(c + 2.5, c + 2.5));
        painter.drawLine(QPointF(c - 2.5, c + 2.5), QPointF(c + 2.5, c - 2.5));
        break;
    case Role::minimize:
        painter.drawLine(QPointF(c - 3, c), QPointF(c + 3, c));
        break;
    case Role::zoom:
        painter.drawLine(QPointF(c - 3, c), QPointF(c + 3, c));
        painter.drawLine(QPointF(c, c - 3), QPointF(c, c + 3));
        break;
    }
}

void WindowButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorvel
