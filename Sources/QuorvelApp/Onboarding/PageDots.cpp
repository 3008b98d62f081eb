/*
 * Paints a row of dots for a page count and a current index that are fixed at construction, so the
 * size and the accessible name are set once there.
 */
#include "QuorvelApp/Onboarding/PageDots.hpp"

#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Onboarding/FirstLookTexts.hpp"

#include <QPainter>

namespace quorvel {

PageDots::PageDots(int count, int current, QWidget* parent) : QWidget(parent), count_(count), current_(current)
{
    setFixedSize(sizeHint());
    setAccessibleName(QString::fromStdString(FirstLookTexts::pageDotsLabel(current, count)));
}

QSize PageDots::sizeHint() const
{
    // Gaps lie between dots: 3 dots need 3 * 6 + 2 * 8 = 34. The check keeps a count of zero from
    // giving -8.
    const double width = count_ > 0 ? count_ * diameter + (count_ - 1) * spacing : 0;
    return {static_cast<int>(width), static_cast<int>(diameter)};
}

void PageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Appearance appearance = appearanceOf(this);
    const double top = (height() - diameter) / 2;
    for (int i = 0; i < count_; ++i) {
        // An index outside the row simply leaves all dots muted.
        painter.setBrush(i == current_ ? Theme::label.in(appearance) : Theme::muteDot.in(appearance));
        painter.drawEllipse(QRectF(i * (diameter + spacing), top, diameter, diameter));
    }
}

} // namespace quorvel
