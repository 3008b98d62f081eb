#include "QuorvelApp/Screens/Overview/VitalCard.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToneColors.hpp"
#include "QuorvelApp/Screens/Overview/FittingText.hpp"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

FittingText::Form statusForm(const std::string& text, Tone tone)
{
    return {{QString(), FontStyle{12, FontWeight::medium}, tones::markColor(tone), 0, statusWord::spacing,
             statusWord::dotSize},
            {q(text), FontStyle{12, FontWeight::medium}, tones::wordColor(tone)}};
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

    auto* label = new TextLabel(q(tile.label), Fonts::caption12, Theme::label3);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label);

    FontStyle value = tile.smallValue ? FontStyle{24, FontWeight::semibold} : Fonts::bigReading;
    reading_ = new FittingText({{{q(tile.value), value, Theme::label, -0.9, 2, 0},
                                 {q(tile.unit), FontStyle{15, FontWeight::medium}, Theme::label3}}},
                               readingMinimumScale);
    column->addWidget(reading_);

    // The full status, then the shorter one; the last form shrinks when nothing fits.
    std::vector<FittingText::Form> forms{statusForm(tile.status.text, tile.status.tone)};
    if (tile.compact)
        forms.push_back(statusForm(*tile.compact, tile.status.tone));
    status_ = new FittingText(std::move(forms), statusMinimumScale);
    column->addWidget(status_);

    setAccessibleName(q(tile.accessibilityLabel()));
    setAccessibleDescription(q(tile.accessibilityHint()));
}

QSize VitalCard::sizeHint() const
{
    return layout()->sizeHint();
}

QSize VitalCard::minimumSizeHint() const
{
    return {0, layout()->minimumSize().height()};
}

void VitalCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(QRectF(rect()), 14), Theme::grouped.in(appearanceOf(this)));
}

} // namespace quorvel
