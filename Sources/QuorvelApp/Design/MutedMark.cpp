/*
 * Paints a disc across the whole widget and a white symbol over it, looking up the disc's colour
 * on each paint so it follows the current appearance.
 */
#include "QuorvelApp/Design/MutedMark.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>

namespace quorvel {

MutedMark::MutedMark(std::string symbol, int diameter, double glyphSize, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), glyphSize_(glyphSize)
{
    setFixedSize(diameter, diameter);
}

void MutedMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The default pen would draw an outline around the disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::muteDot.in(appearanceOf(this)));
    painter.drawEllipse(QRectF(rect()));
    drawSymbol(painter, QRectF(rect()), symbol_, glyphSize_, FontWeight::bold, Qt::white);
}

} // namespace quorvel
