/*
 * Draws a small coloured square with rounded corners, optionally outlined, and pairs one with a
 * caption to make a legend row. Colours are resolved against the current appearance on each paint,
 * so a swatch keeps no ready-made QColor.
 */
#include "QuorvelApp/Screens/PartScreens/Swatch.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace quorvel {

Swatch::Swatch(DynamicColor colour, double size, double radius, bool bordered, QWidget* parent)
    : QWidget(parent), colour_(colour), radius_(radius), bordered_(bordered)
{
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void Swatch::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, width(), height());
    painter.fillPath(shapes::roundedRect(square, radius_), colour_.in(appearance));
    if (bordered_) {
        painter.setPen(QPen(Theme::separator.in(appearance), 1));
        // A pen 1 wide is centred on its path, so moving the path in by 0.5 keeps the whole
        // outline inside the widget. The painter has no brush by default, so only the outline is
        // added over the fill.
        painter.drawPath(shapes::roundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius_));
    }
}

QWidget* legend(DynamicColor colour, const std::string& text)
{
    // The row has no parent until the caller places it; the swatch and the label become its
    // children through the layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new Swatch(colour, 8, 2), 0, Qt::AlignVCenter);
    layout->addWidget(new TextLabel(QString::fromStdString(text), Fonts::caption12, Theme::label3));
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

} // namespace quorvel
