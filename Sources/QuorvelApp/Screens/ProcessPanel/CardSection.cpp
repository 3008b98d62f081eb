/*
 * Stacks a section's content in a vertical layout and paints a line one unit high across the full
 * width at the top, ignoring the insets. Children paint over it, so a filled child with no top
 * inset would cover it.
 */
#include "QuorvelApp/Screens/ProcessPanel/CardSection.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

CardSection::CardSection(QMargins insets, int spacing, QWidget* parent)
    : QWidget(parent), content_(new QVBoxLayout(this))
{
    content_->setContentsMargins(insets);
    content_->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::separator.in(appearanceOf(this)));
}

} // namespace quorvel
