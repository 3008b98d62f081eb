/*
 * Draws one sidebar row by hand and turns its state into a spoken name. setState stores the
 * selection and accessory, refreshes the accessible texts and asks for a repaint; paintEvent later
 * reads the stored values. Painting places the accessory from the right edge inwards first, so the
 * title is shortened to whatever width remains.
 */
#include "QuorvelApp/Window/SidebarItem.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

// A muted tone leaves the switch and takes the colour after it, which also covers a value outside
// the listed tones.
QColor toneDot(Tone tone)
{
    switch (tone) {
    case Tone::ok:
        return Theme::green.in(Appearance::dark);
    case Tone::warn:
        return Theme::orange.in(Appearance::dark);
    case Tone::bad:
        return Theme::red.in(Appearance::dark);
    case Tone::info:
        return Theme::blue.in(Appearance::dark);
    case Tone::mute:
        break;
    }
    return Theme::muteDot.in(Appearance::dark);
}

} // namespace

SidebarItem::SidebarItem(Screen screen, QWidget* parent) : QAbstractButton(parent), screen_(screen)
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    setObjectName(QString::fromUtf8(rawValue(screen).data()));
    // The name has to be set here as well as in setState, which returns early when the first state
    // it gets equals the initial one.
    setAccessibleName(QString::fromStdString(accessibilityLabel(screen, accessory_)));
}

std::string SidebarItem::accessibilityLabel(Screen screen, const SidebarAccessory& accessory)
{
    const std::string title = screens::title(screen);
    switch (accessory.kind) {
    case SidebarAccessory::Kind::value:
        return title + ", " + accessory.text;
    case SidebarAccessory::Kind::badge:
        return title + ", " + std::to_string(accessory.count);
    case SidebarAccessory::Kind::dot:
        // A dot has no text of its own, so its tone is put into words; warn, info and mute all
        // share the last phrase.
        if (accessory.tone == Tone::ok)
            return title + ", " + quorvel::tr("All good");
        if (accessory.tone == Tone::bad)
            return title + ", " + quorvel::tr("Act now");
        return title + ", " + quorvel::tr("Needs a look");
    case SidebarAccessory::Kind::none:
        break;
    }
    return title;
}

void SidebarItem::setState(bool isOn, const SidebarAccessory& accessory)
{
    // An unchanged state stops here, so repeated refreshes cause neither a repaint nor new
    // accessibility texts.
    if (isOn == isOn_ && accessory == accessory_)
        return;
    isOn_ = isOn;
    accessory_ = accessory;
    setAccessibleName(QString::fromStdString(accessibilityLabel(screen_, accessory_)));
    // The button is not checkable, so the selection is passed to assistive tools through the
    // description.
    setAccessibleDescription(isOn_ ? QStringLiteral("selected") : QString());
    update();
}

QSize SidebarItem::sizeHint() const
{
    return {212, rowHeight};
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (isOn_)
        painter.fillPath(shapes::roundedRect(bounds, 8), Theme::Side::selected.toQColor());

    const QColor iconColour = isOn_ ? QColor(Qt::white) : Theme::Side::icon.toQColor();
    drawSymbol(painter, QRectF(10, (height() - 16) / 2.0, 16, 16), screens::symbol(screen_), 13, FontWeight::regular,
               iconColour);

    // The right edge still free for drawing. Each accessory lowers it by its own width plus a gap
    // of 4: in a row 212 wide it starts at 202, and a dot of 7 leaves 191.
    double right = width() - 10;
    switch (accessory_.kind) {
    case SidebarAccessory::Kind::value: {
        FontStyle style{12, FontWeight::regular, FontDesign::standard, true};
        const QFont font = makeFont(style);
        const QString text = QString::fromStdString(accessory_.text);
        const double textWidth = tabularWidth(font, text);
        painter.setFont(font);
        painter.setPen(Theme::Side::value.toQColor());
        const QFontMetricsF metrics(font);
        // The point is the text's baseline, chosen to centre ascent and descent together: with a
        // height of 30, an ascent of 12 and a descent of 3 it is 19.5, so the text spans 7.5 to
        // 22.5.
        drawTabularText(painter, QPointF(right - textWidth, (height() + metrics.ascent() - metrics.descent()) / 2), text);
        right -= textWidth + 4;
        break;
    }
    case SidebarAccessory::Kind::badge: {
        const QFont font = systemFont(11, FontWeight::semibold);
        const QString text = QString::number(accessory_.count);
        // The minimum equals the badge's height, so a narrow count gives a circle: an advance of 6
        // gives 18, while 14 gives a capsule of 26.
        const double badgeWidth = std::max(18.0, QFontMetricsF(font).horizontalAdvance(text) + 12);
        const QRectF badge(right - badgeWidth, (height() - 18) / 2.0, badgeWidth, 18);
        painter.fillPath(shapes::capsule(badge), Theme::Side::pill.toQColor());
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
        right -= badgeWidth + 4;
        break;
    }
    case SidebarAccessory::Kind::dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(toneDot(accessory_.tone));
        painter.drawEllipse(QRectF(right - 7, (height() - 7) / 2.0, 7, 7));
        right -= 11;
        break;
    case SidebarAccessory::Kind::none:
        break;
    }

    const QFont titleFont = systemFont(13, isOn_ ? FontWeight::medium : FontWeight::regular);
    painter.setFont(titleFont);
    painter.setPen(isOn_ ? QColor(Qt::white) : Theme::Side::text.toQColor());
    // The title starts 10 after the symbol, which ends at 26. A wide accessory can push the free
    // edge left of 36, so the width is held at zero instead of going negative.
    const QRectF titleRect(36, 0, std::max(0.0, right - 36), height());
    const QString title = QFontMetricsF(titleFont).elidedText(QString::fromStdString(screens::title(screen_)),
                                                              Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

} // namespace quorvel
