#include "QuorvelApp/Screens/Overview/VerdictBlock.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/VerdictBlockContent.hpp"
#include "QuorvelApp/Screens/Overview/WrappedText.hpp"

#include <QHBoxLayout>

namespace quorvel {

namespace {

DynamicColor wordColor(HealthState state)
{
    switch (state) {
    case HealthState::allGood:
        return Theme::greenText;
    case HealthState::needsLook:
        return Theme::orangeText;
    case HealthState::actNow:
        break;
    }
    return Theme::redText;
}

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
    label->setMaximumWidth(maximumWidth);
    return label;
}

} // namespace

VerdictBlock::VerdictBlock(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    layout()->setContentsMargins(0, 6, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (auto signal : {&AppModel::verdictChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void VerdictBlock::refresh()
{
    const Verdict& verdict = model_.verdict();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    statusRow->addWidget(new StatusSymbol(verdictBlock::tone(verdict.state), 34));
    const QString word = QString::fromStdString(quorvel::word(verdict.state));
    statusRow->addWidget(new TextLabel(word, FontStyle{13, FontWeight::medium}, wordColor(verdict.state)));
    statusRow->addStretch(1);
    status->setAccessibleName(word);
    column->addWidget(status);

    auto* headline = wrapped(verdict.headline, FontStyle{30, FontWeight::bold}, Theme::label, textWidth);
    headline->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(headline);
    column->addWidget(wrapped(verdict.detail, Fonts::bodyLarge, Theme::label2, textWidth));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    const std::optional<Finding> primary = verdict.primary;
    for (const VerdictButton& made : verdictBlock::buttons(verdict)) {
        CapsuleButtonStyle style;
        style.kind = made.primary ? CapsuleButtonStyle::Kind::primary : CapsuleButtonStyle::Kind::secondary;
        style.size = CapsuleButtonStyle::Size::large;
        auto* button = new CapsuleButton(QString::fromStdString(made.title), style);
        connect(button, &QAbstractButton::clicked, this, [this, target = made.target, primary] {
            switch (target) {
            case VerdictButton::Target::history:
                model_.setScreen(Screen::history);
                break;
            case VerdictButton::Target::fix:
                model_.closePopover();
                model_.perform(*primary->action, primary);
                break;
            case VerdictButton::Target::showInApps:
                model_.showInApps(primary->groupID, primary->process);
                break;
            case VerdictButton::Target::heat:
                model_.setScreen(Screen::heat);
                break;
            case VerdictButton::Target::battery:
                model_.setScreen(Screen::battery);
                break;
            }
        });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    const VerdictCaption caption = verdictBlock::caption(verdict, model_.hasData());
    if (caption.kind == VerdictCaption::Kind::reassurance) {
        column->addWidget(wrapped(caption.text, Fonts::caption12, Theme::label3, captionWidth));
    } else if (caption.kind == VerdictCaption::Kind::safetyNote) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(safetyIcon(caption.safety), 0, Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(wrapped(caption.text, Fonts::caption12, Theme::label3, captionWidth));
        line->addStretch(1);
        column->addLayout(line);
    }
    column->addStretch(1);
    body_.replace(body);
}

} // namespace quorvel
