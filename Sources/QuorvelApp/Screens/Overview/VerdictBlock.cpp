/*
 * Shows the model's verdict as a status word, headline, detail, buttons and caption. refresh()
 * pulls the verdict, updates the lasting labels in place, and passes the lists made by
 * verdictBlock to showButtons() and showCaption(), which rebuild only on a difference. Buttons
 * carry just a target; click() combines it with primary_, the finding stored by the latest
 * refresh, and turns it into a call on the model.
 */
#include "QuorvelApp/Screens/Overview/VerdictBlock.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToneColors.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/VerdictBlockContent.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"

#include <QHBoxLayout>

namespace quorvel {

namespace {

// An unset safety matches neither comparison and gets the neutral info symbol, as does any value
// other than the two tested. All three symbols share one size, so the note beside them starts at
// the same place.
QWidget* safetyIcon(const std::optional<SafeToQuit>& safety)
{
    if (safety == SafeToQuit::yes)
        return new SymbolView("checkmark", 11, FontWeight::bold, Theme::green, QSizeF(13, 13));
    if (safety == SafeToQuit::saveFirst)
        return new SymbolView("exclamationmark.circle.fill", 11, FontWeight::regular, Theme::orange, QSizeF(13, 13));
    return new SymbolView("info.circle", 11, FontWeight::regular, Theme::label3, QSizeF(13, 13));
}

TextLabel* wrapped(const std::string& text, const FontStyle& font, DynamicColor color, int maximumWidth)
{
    TextLabel* label = wrappedText(QString::fromStdString(text), font, color);
    // Only an upper bound: in a narrower window the text still wraps to the width it gets.
    label->setMaximumWidth(maximumWidth);
    return label;
}

} // namespace

// body_ gets the layout installed on this widget, while the layouts for buttons_ and caption_ have
// no parent until they are added to the column below.
VerdictBlock::VerdictBlock(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(new QVBoxLayout(this)), buttons_(new QVBoxLayout),
      caption_(new QVBoxLayout)
{
    // The same layout body_ was given above. It was created as a QVBoxLayout, which is what makes
    // the cast valid.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    status_ = new QWidget;
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    symbol_ = new StatusSymbol(Tone::ok, 34);
    statusRow->addWidget(symbol_);
    word_ = new TextLabel(QString(), FontStyle{13, FontWeight::medium}, Theme::greenText);
    statusRow->addWidget(word_);
    statusRow->addStretch(1);
    column->addWidget(status_);

    headline_ = wrapped(std::string(), FontStyle{30, FontWeight::bold}, Theme::label, textWidth);
    headline_->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(headline_);
    detail_ = wrapped(std::string(), Fonts::bodyLarge, Theme::label2, textWidth);
    column->addWidget(detail_);
    // The slots keep no margins or spacing of their own, so the column spaces the rows as before.
    for (SectionBody* slot : {&buttons_, &caption_}) {
        slot->slot()->setContentsMargins(0, 0, 0, 0);
        slot->slot()->setSpacing(0);
        column->addLayout(slot->slot());
    }
    column->addStretch(1);

    // hasDataChanged matters even when the verdict stays the same, because the reassurance caption
    // is worded differently before the first data.
    for (auto signal : {&AppModel::verdictChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void VerdictBlock::refresh()
{
    const Verdict& verdict = model_.verdict();
    // Copied on each refresh, even when the buttons turn out unchanged. Kept buttons then act on
    // the new finding, and a click before the next refresh acts on the one still on screen.
    primary_ = verdict.primary;
    const Tone tone = verdictBlock::tone(verdict.state);
    symbol_->setTone(tone);
    const QString word = QString::fromStdString(quorvel::word(verdict.state));
    word_->setText(word);
    word_->setColor(tones::wordColor(tone));
    status_->setAccessibleName(word);
    headline_->setText(QString::fromStdString(verdict.headline));
    detail_->setText(QString::fromStdString(verdict.detail));
    showButtons(verdictBlock::buttons(verdict));
    showCaption(verdictBlock::caption(verdict, model_.hasData()));
}

void VerdictBlock::showButtons(const std::vector<VerdictButton>& buttons)
{
    // shownButtons_ starts unset, so the first call builds the row even for an empty list. Later
    // an equal list leaves the existing widgets alone, so a button being hovered or pressed is not
    // swapped out.
    if (shownButtons_ == buttons)
        return;
    shownButtons_ = buttons;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    for (const VerdictButton& made : buttons) {
        CapsuleButtonStyle style;
        style.kind = made.primary ? CapsuleButtonStyle::Kind::primary : CapsuleButtonStyle::Kind::secondary;
        style.size = CapsuleButtonStyle::Size::large;
        auto* button = new CapsuleButton(QString::fromStdString(made.title), style);
        // The target is captured by value because the list it comes from is gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, target = made.target] { click(target); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    buttons_.replace(row);
}

void VerdictBlock::click(VerdictButton::Target target)
{
    switch (target) {
    case VerdictButton::Target::history:
        model_.setScreen(Screen::history);
        break;
    case VerdictButton::Target::fix:
        // Both the finding and its action are optional, so each is checked before it is
        // dereferenced; without them the click does nothing.
        if (primary_ && primary_->action) {
            model_.closePopover();
            model_.perform(*primary_->action, primary_);
        }
        break;
    case VerdictButton::Target::showInApps:
        if (primary_)
            model_.showInApps(primary_->groupID, primary_->process);
        break;
    case VerdictButton::Target::heat:
        model_.setScreen(Screen::heat);
        break;
    case VerdictButton::Target::battery:
        model_.setScreen(Screen::battery);
        break;
    }
}

void VerdictBlock::showCaption(const VerdictCaption& caption)
{
    if (shownCaption_ == caption)
        return;
    shownCaption_ = caption;
    // With no caption the slot is given no widget at all, instead of an empty label.
    if (caption.kind == VerdictCaption::Kind::none) {
        caption_.replace(nullptr);
        return;
    }
    if (caption.kind == VerdictCaption::Kind::reassurance) {
        caption_.replace(wrapped(caption.text, Fonts::caption12, Theme::label3, captionWidth));
        return;
    }
    auto* note = new QWidget;
    auto* line = new QHBoxLayout(note);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the note wraps to several.
    line->addWidget(safetyIcon(caption.safety), 0, Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(wrapped(caption.text, Fonts::caption12, Theme::label3, captionWidth));
    line->addStretch(1);
    caption_.replace(note);
}

} // namespace quorvel
