/*
 * Paints rounded containers, row separators, hairlines and capsule meters directly with QPainter.
 * The containers install a layout on themselves, and children placed in it sit over the background
 * painted here. Geometry comes from the surfaces helpers, while colours are resolved from the
 * widget's appearance inside each paint, so no widget holds a resolved colour that could go stale.
 * Meter also reports its value to assistive technologies, and routes both construction and later
 * changes through setValue for that reason.
 */
#include "QuorvelApp/Design/Surfaces.hpp"

#include "QuorvelApp/Design/DesignAccessibility.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/SurfaceMetrics.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

// Constructing the layout with `this` installs it on the card, so Qt's parent ownership deletes it
// and content_ must not be deleted by hand.
Card::Card(QMargins padding, QWidget* parent) : QWidget(parent), content_(new QVBoxLayout(this))
{
    content_->setContentsMargins(padding);
    content_->setSpacing(0);
    // This aligns the layout as a whole within the card, not single items inside it.
    content_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(QRectF(rect()), surfaces::cardCornerRadius),
                     Theme::grouped.in(appearanceOf(this)));
}

GroupList::GroupList(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void GroupList::addRow(QWidget* row)
{
    // The layout makes the row a child of this list and places it below the earlier ones.
    // Separators depend on the flag each GroupRow was built with, not on its position here, so the
    // caller must keep the two in agreement.
    rows_->addWidget(row);
}

void GroupList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(QRectF(rect()), surfaces::groupListCornerRadius),
                     Theme::grouped.in(appearanceOf(this)));
}

GroupRow::GroupRow(bool isFirst, double separatorInset, QWidget* parent)
    : QWidget(parent), content_(new QHBoxLayout(this)), isFirst_(isFirst), separatorInset_(separatorInset)
{
    const int h = static_cast<int>(surfaces::rowHorizontalPadding);
    const int v = static_cast<int>(surfaces::rowVerticalPadding);
    content_->setContentsMargins(h, v, h, v);
    content_->setSpacing(static_cast<int>(surfaces::rowSpacing));
    content_->setAlignment(Qt::AlignVCenter);
    setMinimumHeight(static_cast<int>(surfaces::rowMinimumHeight));
    // The vertical Minimum policy makes the size hint a floor, so a row can grow with its content
    // but is not squeezed below it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void GroupRow::paintEvent(QPaintEvent*)
{
    // The width is read at paint time, so the separator follows a resize. An absent result means
    // there is nothing to paint.
    const std::optional<QRectF> separator = surfaces::rowSeparator(isFirst_, separatorInset_, width());
    if (!separator)
        return;
    QPainter painter(this);
    painter.fillRect(*separator, Theme::separator.in(appearanceOf(this)));
}

Hairline::Hairline(DynamicColor color, QWidget* parent) : QWidget(parent), color_(color)
{
    // The cast truncates, so a thickness below 1 would give a widget of height 0.
    setFixedHeight(static_cast<int>(surfaces::hairlineThickness));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_.in(appearanceOf(this)));
}

Meter::Meter(double value, double height, DynamicColor color, QWidget* parent)
    : QWidget(parent), value_(value), barHeight_(height), color_(color)
{
    // Rounded up so a fractional bar is not cut off: a height of 4.5 gives a widget 5 high, with
    // the bar painted in its top 4.5.
    setFixedHeight(static_cast<int>(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // value_ is already set; this call is for the accessibility setup that setValue performs.
    setValue(value);
}

void Meter::setColor(DynamicColor color)
{
    color_ = color;
    update();
}

void Meter::setValue(double value)
{
    value_ = value;
    // This runs on every value change, so it has to tolerate repeated calls. It comes before the
    // event, because announcing a change can make Qt ask for this widget's accessible interface.
    installDesignAccessibility();
    if (QAccessible::isActive()) {
        // The event carries the percentage rather than the raw fraction.
        QAccessibleValueChangeEvent changed(this, QVariant::fromValue(surfaces::meterPercent(value)));
        QAccessible::updateAccessibility(&changed);
    }
    update();
}

double Meter::fillWidth() const
{
    return surfaces::meterFillWidth(value_, width(), barHeight_);
}

void Meter::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), barHeight_);
    painter.fillPath(shapes::capsule(track), Theme::fill.in(appearance));
    // Painted after the track, so the fill covers its leading part.
    painter.fillPath(shapes::capsule(QRectF(0, 0, fillWidth(), barHeight_)), color_.in(appearance));
}

} // namespace quorvel
