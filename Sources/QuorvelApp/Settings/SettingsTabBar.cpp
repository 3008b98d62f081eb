/*
 * Paints the tabs by hand and turns a mouse release into a call of onSelect. itemRect() serves
 * both painting and hit testing, so what is drawn and what can be clicked stay the same. A click
 * does not change selected_ itself: whoever handles onSelect has to call setSelected() to move the
 * highlight.
 */
#include "QuorvelApp/Settings/SettingsTabBar.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Settings/SettingsTabs.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
constexpr double itemWidth = 76;
}

SettingsTabBar::SettingsTabBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(height);
    setAccessibleName(QStringLiteral("Settings tabs"));
}

QSize SettingsTabBar::sizeHint() const
{
    // Six tabs of 76 make 456 by 58.
    return QSize(static_cast<int>(itemWidth * SettingsTabs::all().size()), height);
}

// The index is not checked; one past the last tab simply leaves no tab highlighted.
void SettingsTabBar::setSelected(std::size_t index)
{
    selected_ = index;
    update();
}

// Centres the tabs as a block. At a width of 600 the block starts at (600 - 456) / 2 = 72, so tab
// 2 starts at 72 + 152 = 224. Each item is 48 high, with 5 points free above and below.
QRectF SettingsTabBar::itemRect(std::size_t index) const
{
    const double total = itemWidth * static_cast<double>(SettingsTabs::all().size());
    const double left = (width() - total) / 2;
    return QRectF(left + itemWidth * static_cast<double>(index), 5, itemWidth, height - 10);
}

void SettingsTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    painter.fillRect(rect(), Theme::grouped.in(appearance));
    painter.fillRect(QRectF(0, height - 1, width(), 1), Theme::separator.in(appearance));
    const auto& tabs = SettingsTabs::all();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const QRectF item = itemRect(i);
        const bool chosen = i == selected_;
        if (chosen) {
            QPainterPath back;
            back.addRoundedRect(item.adjusted(4, 0, -4, 0), 7, 7);
            painter.fillPath(back, Theme::fill.in(appearance));
        }
        const QColor ink = (chosen ? Theme::blue : Theme::label2).in(appearance);
        // Inside the 48 points the symbol takes 3 to 25 and the title 27 to 43, so the two do not
        // overlap.
        drawSymbol(painter, QRectF(item.left(), item.top() + 3, item.width(), 22), tabs[i].symbol, 18,
                   FontWeight::regular, ink);
        painter.setFont(systemFont(11, FontWeight::medium));
        painter.setPen(ink);
        painter.drawText(QRectF(item.left(), item.top() + 27, item.width(), 16), Qt::AlignCenter,
                         QString::fromStdString(quorvel::tr(tabs[i].title)));
    }
}

void SettingsTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // QRectF::contains counts the edges as inside, so a point on the border of two tabs goes to
    // the left one. A release beside the tabs does nothing.
    for (std::size_t i = 0; i < SettingsTabs::all().size(); ++i)
        if (itemRect(i).contains(event->position())) {
            onSelect(i);
            return;
        }
}

} // namespace quorvel
