/*
 * Turns a PlainCardText into a column of widgets inside a scroll area. show() compares the text it
 * gets with the one on display, and a difference makes build() put together a whole new body,
 * which cardScroll::replaceBody sets in place of the old one. The free functions above build()
 * make one block from one part of the text and keep no pointer to it, so a changed word or figure
 * reaches the screen by building anew, not by updating a label. Clicks leave through the callbacks
 * in actions_.
 */
#include "QuorvelApp/Screens/ProcessPanel/PlainCard.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/MutedMark.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/ProcessPanel/CardScroll.hpp"
#include "QuorvelApp/Screens/ProcessPanel/CardSection.hpp"
#include "QuorvelApp/Screens/ProcessPanel/PanelText.hpp"
#include "QuorvelApp/Screens/ProcessPanel/SafeAnswerText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A label that breaks into as many lines as its width asks for. It has no parent yet, so the
// caller has to put it in a layout, which then gives it an owner.
TextLabel* wrapped(const std::string& text, const FontStyle& font, DynamicColor color)
{
    auto* label = new TextLabel(q(text), font, color);
    label->setWrapping(true);
    // A fixed height would cap the label at one line's height whatever its width needs.
    QSizePolicy policy = label->sizePolicy();
    // Minimum takes the size hint as the least height and lets the layout give more.
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    label->setSizePolicy(policy);
    return label;
}

TextLabel* bodyText(const std::string& text)
{
    return wrapped(text, Fonts::body13, Theme::label2);
}

// The title goes in first, so whatever a caller adds to content() lands below it. The side margins
// of 20 match those of the header and the button row, which keeps the left edges of the card in
// one line.
CardSection* section(const std::string& title, int spacing)
{
    auto* block = new CardSection(QMargins(20, 12, 20, 12), spacing);
    block->content()->addWidget(new TextLabel(q(title), Fonts::sectionTitle, Theme::label));
    return block;
}

// A small round dot in a Theme colour, for bullet lists.
class Dot : public QWidget {
public:
    Dot(double diameter, DynamicColor color) : diameter_(diameter), color_(color)
    {
        // The widget takes whole pixels and the cast drops a fraction, so pass a whole diameter: 4
        // gives a 4 by 4 widget that the circle fills, while 4.5 would also give 4 by 4 and cut
        // the circle at the right and bottom.
        setFixedSize(static_cast<int>(diameter), static_cast<int>(diameter));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw an outline around the dot.
        painter.setPen(Qt::NoPen);
        // The colour is resolved while painting, from the appearance the widget has at that
        // moment, so it isn't fixed when the dot is made.
        painter.setBrush(color_.in(appearanceOf(this)));
        painter.drawEllipse(QRectF(0, 0, diameter_, diameter_));
    }

private:
    double diameter_;
    DynamicColor color_;
};

QWidget* safeMark(const std::optional<SafeToQuit>& kind)
{
    if (!kind)
        return new MutedMark("questionmark", 22, 10); // an answer without a kind
    // saveFirst and restarts both keep this tone, though the presenter words them differently
    // ("Save first." and "No.").
    Tone tone = Tone::warn;
    if (*kind == SafeToQuit::yes)
        tone = Tone::ok;
    else if (*kind == SafeToQuit::no)
        tone = Tone::bad;
    return new StatusSymbol(tone, 22);
}

// Icon on the left with the title, subtitle and trust line stacked beside it, then the headline
// below across the full width, where it can wrap.
QWidget* header(const PlainCardText& text)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new AppIcon(text.iconPath, text.iconIsThisComputer, 44), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel(q(text.title), FontStyle{15, FontWeight::semibold}, Theme::label));
    auto* subtitle = new QHBoxLayout;
    subtitle->setSpacing(0);
    auto* name = new PanelText(q(text.processName), FontStyle{11.5, FontWeight::regular, FontDesign::monospaced},
                               Theme::label3, PanelText::Flow::elideMiddle, false);
    // Preferred lets a long name give way in a narrow row and be cut in its middle. The label
    // after it has the stretch, so it takes the width that a short name leaves over.
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    subtitle->addWidget(name, 0, Qt::AlignVCenter);
    // The layout has no spacing of its own here; the gap between name and place comes from the
    // spaces around the dot in this text.
    subtitle->addWidget(new TextLabel(q(" \u00b7 " + text.belongs), Fonts::caption12, Theme::label3), 1,
                        Qt::AlignVCenter);
    titles->addLayout(subtitle);
    titles->addWidget(new StatusWord(q(text.trustText), text.trustTone, 12), 0, Qt::AlignLeft);
    top->addLayout(titles, 1);
    column->addLayout(top);

    auto* headline = wrapped(text.headline, FontStyle{19, FontWeight::bold}, Theme::label);
    headline->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(headline);
    return block;
}

// Title and lead are there in both states. The meter and the list depend on what the presenter
// filled in: it gives progress only with a normal-busy item, and reasons only without one.
QWidget* busySection(const PlainCardText::BusySection& busy)
{
    CardSection* block = section(busy.title, 8);
    block->content()->addWidget(bodyText(busy.lead));
    // This asks whether there is a value, not whether it is above zero, so work at 0 still gets
    // its meter.
    if (busy.progress)
        block->content()->addWidget(new Meter(*busy.progress, 4, Theme::blue));
    if (!busy.reasons.empty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(4);
        for (const std::string& reason : busy.reasons) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // The dot sits at the middle of the first line's lower-case letters.
            auto* dot = new QVBoxLayout;
            // The dot is 4 high, so it covers 7 to 11 and its middle lies 9 below the top of the
            // row. The 7 belongs to the body font of the text beside it; change one with the
            // other.
            dot->setContentsMargins(0, 7, 0, 0);
            dot->addWidget(new Dot(4, Theme::label3));
            // When a reason wraps, the row grows taller; without the stretch the dot would move to
            // the middle of all its lines.
            dot->addStretch(1);
            row->addLayout(dot);
            row->addWidget(bodyText(reason), 1);
            list->addLayout(row);
        }
        block->content()->addLayout(list);
    }
    return block;
}

// Label and value stand 1 apart and pairs stand 8 apart, so a label reads as part of the value
// under it.
QWidget* facts(const std::vector<PlainCardText::Fact>& facts)
{
    CardSection* block = section(quorvel::tr("What we can tell"), 6);
    auto* list = new QVBoxLayout;
    list->setSpacing(8);
    for (const PlainCardText::Fact& fact : facts) {
        auto* pair = new QVBoxLayout;
        pair->setSpacing(1);
        pair->addWidget(new TextLabel(q(fact.label), Fonts::caption12, Theme::label3));
        pair->addWidget(new PanelText(q(fact.value), Fonts::body13, Theme::label2, PanelText::Flow::wrap, true));
        list->addLayout(pair);
    }
    block->content()->addLayout(list);
    return block;
}

// Mark and text are both aligned to the top, so the mark stays by the first line when the answer
// runs over several.
QWidget* safeSection(const PlainCardText::SafeAnswer& safe)
{
    CardSection* block = section(quorvel::tr("Safe to quit?"), 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(safeMark(safe.kind), 0, Qt::AlignTop);
    row->addWidget(new SafeAnswerText(q(safe.word), q(safe.text)), 1, Qt::AlignTop);
    block->content()->addLayout(row);
    return block;
}

QWidget* reading(const PlainCardText::Reading& reading)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* figure = new QHBoxLayout;
    figure->setSpacing(2);
    const FontStyle valueFont{24, FontWeight::semibold, FontDesign::standard, true};
    const FontStyle unitFont{12, FontWeight::medium};
    // Muting changes the colour of the value alone, because the unit and the caption have the pale
    // colour in either case.
    figure->addWidget(new TextLabel(q(reading.value), valueFont, reading.muted ? Theme::label3 : Theme::label), 0,
                      Qt::AlignBottom);
    if (!reading.unit.empty()) {
        // Bottoms meet; lifting the unit by the difference of the descents puts both on one baseline.
        auto* unit = new QVBoxLayout;
        // Both fonts come from the same styles as the labels, so the lift follows a change of
        // either. Margins are whole pixels: descents of 5.6 and 2.9 differ by 2.7, which rounds to
        // a margin of 3 under the unit.
        const double lift = QFontMetricsF(makeFont(valueFont)).descent() - QFontMetricsF(makeFont(unitFont)).descent();
        unit->setContentsMargins(0, 0, 0, static_cast<int>(std::lround(lift)));
        unit->addWidget(new TextLabel(q(reading.unit), unitFont, Theme::label3));
        figure->addLayout(unit);
        figure->setAlignment(unit, Qt::AlignBottom);
    }
    figure->addStretch(1);
    column->addLayout(figure);
    column->addWidget(new TextLabel(q(reading.caption), Fonts::caption12, Theme::label3));
    // One figure is spread over up to three labels; this name joins them for assistive tools.
    // "12", "%" and "of one core" become "12% of one core", and a count, which has an empty unit,
    // becomes "5 processes".
    block->setAccessibleName(q(reading.value + reading.unit + " " + reading.caption));
    return block;
}

QWidget* rightNow(const std::vector<PlainCardText::Reading>& readings)
{
    CardSection* block = section(quorvel::tr("Right now"), 10);
    auto* row = new QHBoxLayout;
    row->setSpacing(28);
    for (const PlainCardText::Reading& shown : readings)
        row->addWidget(reading(shown), 0, Qt::AlignTop);
    // The spare width gathers at the right end, so the readings keep their own widths and stand 28
    // apart.
    row->addStretch(1);
    block->content()->addLayout(row);
    block->content()->addWidget(
        wrapped(quorvel::tr("Quorvel adds what's usual for it once it has a week of history."), Fonts::caption12, Theme::label3));
    return block;
}

// Quit and Show in History both come from here, so neither stands out from the other.
CapsuleButton* secondaryButton(const std::string& title)
{
    return new CapsuleButton(q(title), CapsuleButtonStyle{CapsuleButtonStyle::Kind::secondary,
                                                          CapsuleButtonStyle::Size::regular, false});
}

} // namespace

// Sets up an empty scroll area; the first show() brings the content.
PlainCard::PlainCard(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), scroll_(new QScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The body follows the width of the viewport. With the horizontal bar off, this is what makes
    // long text wrap instead of running out of sight.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_);
}

// Takes new content and does not make the widget visible. It hides QWidget::show() by name, so a
// call without a text does not compile on a PlainCard.
void PlainCard::show(const PlainCardText& text)
{
    // built_ is needed for the first call: a text with nothing but default values equals the
    // initial text_ and would otherwise build nothing. The comparison is the defaulted one, so a
    // field added to PlainCardText takes part in it without a change here.
    if (built_ && text == text_)
        return;
    text_ = text;
    built_ = true;
    cardScroll::replaceBody(*scroll_, build(text));
}

// Returns a body without a parent, to be handed to the scroll area. hasGuide chooses between two
// middles, the guide's sections or the list of facts; header, safe answer, readings and buttons
// are there in both.
QWidget* PlainCard::build(const PlainCardText& text)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(text));
    if (text.hasGuide) {
        CardSection* does = section(quorvel::tr("What it does"), 6);
        does->content()->addWidget(bodyText(text.whatItDoes));
        column->addWidget(does);
        column->addWidget(busySection(text.busy));
        // An empty text leaves out the whole section, so no title stands over nothing.
        if (!text.normal.empty()) {
            CardSection* normal = section(quorvel::tr("What's normal"), 6);
            normal->content()->addWidget(bodyText(text.normal));
            column->addWidget(normal);
        }
    } else {
        column->addWidget(facts(text.facts));
    }
    column->addWidget(safeSection(text.safe));
    column->addWidget(rightNow(text.readings));

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 6, 20, 18);
    actions->setSpacing(8);
    if (text.quitTitle) {
        CapsuleButton* quit = secondaryButton(*text.quitTitle);
        // With body as the context, the connection ends together with the button's body when the
        // card is rebuilt. The callback is looked up at the click and tested first, since calling
        // an empty std::function throws.
        QObject::connect(quit, &QAbstractButton::clicked, body, [this] {
            if (actions_.quit)
                actions_.quit();
        });
        actions->addWidget(quit);
    }
    CapsuleButton* history = secondaryButton(quorvel::tr("Show in History"));
    QObject::connect(history, &QAbstractButton::clicked, body, [this] {
        if (actions_.showHistory)
            actions_.showHistory();
    });
    actions->addWidget(history);
    actions->addStretch(1);
    column->addLayout(actions);
    // In a tall panel the spare height collects below the buttons instead of spreading between the
    // sections.
    column->addStretch(1);
    return body;
}

} // namespace quorvel
