/*
 * Paints a rounded card that is itself the button and stacks the label, the reading and the status
 * in it. The helpers at the top turn a tile into the forms the fitting texts choose from. Both the
 * constructor and setTile go through them, so a card updated in place gets the same forms as a new
 * one.
 */
#include "QuorvelApp/Screens/Overview/VitalCard.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToneColors.hpp"
#include "QuorvelApp/Design/FittingText.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

FittingText::Form statusForm(const std::string& text, Tone tone)
{
    // The first piece has no text and carries the mark's colour and the dot size; the word is a
    // piece of its own so that it can take another colour.
    return {{QString(), FontStyle{12, FontWeight::medium}, tones::markColor(tone), 0, statusWord::spacing,
             statusWord::dotSize},
            {q(text), FontStyle{12, FontWeight::medium}, tones::wordColor(tone)}};
}

FittingText::Form readingForm(const VitalTile& tile)
{
    FontStyle value = tile.smallValue ? FontStyle{24, FontWeight::semibold} : Fonts::bigReading;
    return {{q(tile.value), value, Theme::label, -0.9, 2, 0},
            {q(tile.unit), FontStyle{15, FontWeight::medium}, Theme::label3}};
}

// The full status, then the shorter one; the last form shrinks when nothing fits.
std::vector<FittingText::Form> statusForms(const VitalTile& tile)
{
    std::vector<FittingText::Form> forms{statusForm(tile.status.text, tile.status.tone)};
    if (tile.compact)
        forms.push_back(statusForm(*tile.compact, tile.status.tone));
    return forms;
}

} // namespace

VitalCard::VitalCard(const VitalTile& tile, QWidget* parent) : QAbstractButton(parent), tile_(tile)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop);

    label_ = new TextLabel(q(tile.label), Fonts::caption12, Theme::label3);
    // Lets a press on the label reach the card beneath, which is the button.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label_);
    reading_ = new FittingText({readingForm(tile)}, readingMinimumScale);
    column->addWidget(reading_);
    status_ = new FittingText(statusForms(tile), statusMinimumScale);
    column->addWidget(status_);

    setAccessibleName(q(tile.accessibilityLabel()));
    setAccessibleDescription(q(tile.accessibilityHint()));
}

void VitalCard::setTile(const VitalTile& tile)
{
    if (tile == tile_)
        return;
    // tile_ holds the new tile from here on; the old one is kept to find out which texts need new
    // forms.
    const VitalTile before = std::exchange(tile_, tile);
    label_->setText(q(tile.label));
    // These are the fields readingForm reads. A field added there must be compared here too, or
    // the reading goes stale.
    if (tile.value != before.value || tile.unit != before.unit || tile.smallValue != before.smallValue)
        reading_->setForms({readingForm(tile)});
    if (tile.status != before.status || tile.compact != before.compact)
        status_->setForms(statusForms(tile));
    setAccessibleName(q(tile.accessibilityLabel()));
    setAccessibleDescription(q(tile.accessibilityHint()));
}

QSize VitalCard::sizeHint() const
{
    return layout()->sizeHint();
}

QSize VitalCard::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the card below the natural width of its texts; only the height
    // is held at what the column needs.
    return {0, layout()->minimumSize().height()};
}

void VitalCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(QRectF(rect()), 14), Theme::grouped.in(appearanceOf(this)));
}

} // namespace quorvel
