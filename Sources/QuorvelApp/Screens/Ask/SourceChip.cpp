/*
 * Draws one chip as a bordered capsule with an icon or symbol and a label. The constructor
 * prepares the label once; sizeHint() and paintEvent() then use the same font and spacing
 * constants, so a chip at its hinted size has room for the whole label.
 */
#include "QuorvelApp/Screens/Ask/SourceChip.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
constexpr double padding = 10;
constexpr double chipIconSize = 14;
constexpr double gap = 5;

QFont labelFont()
{
    return systemFont(12, FontWeight::medium);
}
} // namespace

SourceChip::SourceChip(askScreen::Chip chip, QWidget* parent)
    : QAbstractButton(parent), chip_(std::move(chip))
{
    // Read from chip_, since the chip parameter has already been moved from.
    setText(shownText(QString::fromStdString(chip_.label)));
    setAccessibleName(text());
    setToolTip(QString::fromStdString(quorvel::tr("Where this answer came from")));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip, while a click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SourceChip::sizeHint() const
{
    const double label = QFontMetricsF(labelFont()).horizontalAdvance(text());
    // With a label 60.2 wide this is 10 + 14 + 5 + 60.2 + 10 = 99.2, rounded up to 100. The height
    // is the class constant 26, which hides QWidget::height().
    return {static_cast<int>(std::ceil(padding + chipIconSize + gap + label + padding)), height};
}

void SourceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const QRectF capsule = QRectF(rect());
    shapes::fillBorderedSurface(painter, capsule, capsule.height() / 2, Theme::pane.in(appearance),
                                Theme::separator.in(appearance), 1);
    // Set after the capsule is painted, so a press fades the icon and label but not the surface.
    if (isDown())
        painter.setOpacity(0.6);

    // Centred vertically: (26 - 14) / 2 leaves 6 above and below.
    const QRectF icon(padding, (height - chipIconSize) / 2, chipIconSize, chipIconSize);
    const QColor colour = Theme::blueText.in(appearance);
    if (chip_.iconPath) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(icon, IconCache::shared().icon(chip_.iconPath, 32));
    } else {
        drawSymbol(painter, icon, chip_.symbol, 11, FontWeight::medium, colour);
    }
    painter.setFont(labelFont());
    painter.setPen(colour);
    // The label starts at 10 + 14 + 5 = 29 and stops 10 before the right edge; in a chip 100 wide
    // it gets 61, and longer text ends in an ellipsis.
    const QRectF label(icon.right() + gap, 0, width() - icon.right() - gap - padding, height);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace quorvel
