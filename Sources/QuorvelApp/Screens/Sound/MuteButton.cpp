/*
 * Paints the round mute button and the small symbol tile by hand. The button holds a muted flag
 * for its look only: a click just emits the signal, and the owner calls setMuted() with the
 * outcome, which repaints if the flag changed. Colours are looked up for the current appearance at
 * each paint.
 */
#include "QuorvelApp/Screens/Sound/MuteButton.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>

namespace quorvel {

MuteButton::MuteButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void MuteButton::setMuted(bool muted, const QString& accessibleName)
{
    // Set before the early return, because the name can change while the muted state stays the
    // same.
    setAccessibleName(accessibleName);
    if (muted == muted_)
        return;
    muted_ = muted;
    update();
}

void MuteButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.fillPath(circle, (muted_ ? Theme::redTint : Theme::fill).in(appearance));
    drawSymbol(painter, QRectF(rect()), muted_ ? "speaker.slash.fill" : "speaker.wave.2.fill", 12,
               FontWeight::medium, (muted_ ? Theme::redText : Theme::label2).in(appearance));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::blue.in(appearance), 2));
        // The 2-pixel pen is centred on the outline, so moving it in by 1 keeps the whole ring
        // inside the widget's 28 pixels.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// Keeps the pointer, not a copy, and reads it at each paint, so the text must outlive the tile, as
// a string literal does.
SymbolTile::SymbolTile(const char* symbol, QWidget* parent) : QWidget(parent), symbol_(symbol)
{
    setFixedSize(26, 26);
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(QRectF(rect()), 7), Theme::blue.in(appearanceOf(this)));
    drawSymbol(painter, QRectF(rect()), symbol_, 12, FontWeight::medium, QColor(Qt::white));
}

} // namespace quorvel
