/*
 * Shows one named symbol in a widget of fixed size. Changing the name or colour only repaints,
 * because the size depends on the frame alone, and drawSymbol looks the name up again in each
 * paint.
 */
#include "QuorvelApp/Design/SymbolView.hpp"

#include "QuorvelApp/Design/Symbols.hpp"

#include <QPainter>

#include <cmath>

namespace quorvel {

SymbolView::SymbolView(std::string name, double size, FontWeight weight, DynamicColor color, QSizeF frame,
                       QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), weight_(weight), color_(color), frame_(frame)
{
    setFixedSize(sizeHint());
}

void SymbolView::setSymbol(std::string name)
{
    name_ = std::move(name);
    update();
}

void SymbolView::setColor(DynamicColor color)
{
    color_ = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so that a fractional frame fits: 16.5 by 16 becomes 17 by 16.
    return {static_cast<int>(std::ceil(frame_.width())), static_cast<int>(std::ceil(frame_.height()))};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawSymbol(painter, QRectF(rect()), name_, size_, weight_, color_.in(appearanceOf(this)));
}

} // namespace quorvel
