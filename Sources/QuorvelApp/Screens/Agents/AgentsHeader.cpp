/*
 * Shows the summary above the agents table: a coloured circle with a word, a headline, a detail
 * text and sometimes a button. The constructor builds the widgets with empty texts, and show()
 * fills them from a header value as often as needed. The last header is kept, because the button's
 * click handler reads the process id from it.
 */
#include "QuorvelApp/Screens/Agents/AgentsHeader.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/DesignAccessibility.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Only the calm state looks at glyphLit: lit gives green, unlit the muted colour that the nothing
// state has as well.
DynamicColor circleColor(const agentsScreen::Header& header)
{
    switch (header.glyph) {
    case agentsScreen::Header::Glyph::waiting:
        return Theme::orange;
    case agentsScreen::Header::Glyph::calm:
        return header.glyphLit ? Theme::green : Theme::muteDot;
    case agentsScreen::Header::Glyph::nothing:
        break;
    }
    // Reached by the nothing case and by a value outside the enumeration, so the function returns
    // a colour on each path.
    return Theme::muteDot;
}

// Differs from circleColor() in the calm state: the word stays green even when the circle is unlit
// and muted.
DynamicColor wordColor(const agentsScreen::Header& header)
{
    switch (header.glyph) {
    case agentsScreen::Header::Glyph::waiting:
        return Theme::orangeText;
    case agentsScreen::Header::Glyph::calm:
        return Theme::greenText;
    case agentsScreen::Header::Glyph::nothing:
        break;
    }
    return Theme::label3;
}

} // namespace

// A 34-point circle with a white symbol on it; the word beside it says the same.
class AgentsHeader::Glyph : public QWidget {
public:
    static constexpr int side = 34;

    Glyph()
    {
        setFixedSize(side, side);
        markAsDecoration(this);
    }

    // Shares its name with QWidget::show() and hides it for calls on this class. It sets what is
    // painted, not whether the widget is visible.
    void show(DynamicColor color, std::string symbol)
    {
        color_ = color;
        symbol_ = std::move(symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is resolved at each paint, so a change of appearance needs no new call to
        // show().
        painter.setBrush(color_.in(appearanceOf(this)));
        painter.drawEllipse(QRectF(rect()));
        drawSymbol(painter, QRectF(rect()), symbol_, 15, FontWeight::bold, Qt::white);
    }

private:
    DynamicColor color_ = Theme::muteDot;
    std::string symbol_;
};

AgentsHeader::AgentsHeader(std::function<void(std::int32_t)> openIn, QWidget* parent)
    : QWidget(parent), openIn_(std::move(openIn))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    auto* status = new QHBoxLayout;
    status->setSpacing(10);
    glyph_ = new Glyph;
    status->addWidget(glyph_, 0, Qt::AlignVCenter);
    word_ = new TextLabel(QString(), FontStyle{13, FontWeight::medium}, Theme::label3);
    status->addWidget(word_, 0, Qt::AlignVCenter);
    status->addStretch(1);
    texts->addLayout(status);
    headline_ = wrappedText(QString(), FontStyle{20, FontWeight::bold}, Theme::label);
    headline_->setTracking(-0.36);
    texts->addWidget(headline_);
    detail_ = wrappedText(QString(), Fonts::bodyLarge, Theme::label2);
    texts->addWidget(detail_);
    // The texts take the width the button leaves, so long headlines wrap beside it.
    row->addLayout(texts, 1);
    row->addSpacing(12);

    button_ = new CapsuleButton(QString(), {CapsuleButtonStyle::Kind::primary, CapsuleButtonStyle::Size::large});
    // Stays hidden until a header brings both a title and a process id.
    button_->hide();
    // Connected once: the handler looks at shown_ when clicked, so it acts on the latest header
    // rather than the one present at connection time.
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (shown_.buttonPID && openIn_)
            openIn_(*shown_.buttonPID);
    });
    row->addWidget(button_, 0, Qt::AlignBottom);
}

// Replaces everything shown, so nothing visible is left over from the previous header. Like the
// circle's method of this name, it hides QWidget::show().
void AgentsHeader::show(const agentsScreen::Header& header)
{
    shown_ = header;
    glyph_->show(circleColor(header), header.symbol);
    word_->setText(q(header.word));
    word_->setColor(wordColor(header));
    headline_->setText(q(header.headline));
    // Set together with the text, so the name read aloud keeps up with each new headline.
    headline_->setAccessibleName(q(header.headline));
    detail_->setText(q(header.detail));
    // A title without a process id would give a button that does nothing when clicked, so both are
    // required. When hidden, the button keeps its old title, which the next header with a button
    // overwrites.
    const bool hasButton = header.button && header.buttonPID;
    if (hasButton)
        button_->setText(q(*header.button));
    button_->setVisible(hasButton);
}

} // namespace quorvel
