/*
 * Draws a round button with a cross in it and leaves clicks to QAbstractButton, which has no
 * painting of its own. The look is the same in every button state.
 */
#include "QuorvelApp/Screens/ProcessPanel/CloseButton.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>

namespace quorvel {

CloseButton::CloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The qualifier is needed: inside a QObject subclass a bare tr finds QObject::tr, not the
    // application's own lookup.
    setAccessibleName(QString::fromStdString(quorvel::tr("Close")));
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::fill.in(appearance));
    painter.drawEllipse(QRectF(rect()));
    drawSymbol(painter, QRectF(rect()), "xmark", 10, FontWeight::semibold, Theme::label3.in(appearance));
}

} // namespace quorvel
