/*
 * Builds a card with a header, a switch and a footnote that are made once, and a block of rows
 * that rebuild() throws away and makes again. show() stores its three inputs and calls rebuild();
 * flipping the switch runs the owner's callback and then rebuild(), so the rows come back from the
 * stored inputs without a new show(). limitRow() and agentLine() each make one row and append its
 * text to lines_, which therefore matches the rows in number and order.
 */
#include "QuorvelApp/Screens/Agents/LimitsCard.hpp"

#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Screens/Agents/AgentIcon.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <sstream>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

LimitsCard::LimitsCard(bool showLimits, std::function<void(bool)> onSwitch, QWidget* parent)
    : Card(QMargins(20, 18, 20, 18), parent), onSwitch_(std::move(onSwitch))
{
    QVBoxLayout* column = content();
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel(q(quorvel::tr("Plan limits")), Fonts::sectionTitle, Theme::label));
    titles->addWidget(new TextLabel(q(quorvel::tr("How much of each plan's allowance is used.")), Fonts::caption12,
                                    Theme::label3));
    header->addLayout(titles, 1);
    toggle_ = new ToggleSwitch(Theme::blue, q(quorvel::tr("Show plan limits")));
    // The stored position is set before toggled is connected below, so opening the card does not
    // run onSwitch_.
    toggle_->setChecked(showLimits);
    header->addWidget(toggle_, 0, Qt::AlignTop);
    column->addLayout(header);

    rows_ = new QWidget;
    rowsColumn_ = new QVBoxLayout(rows_);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(14);
    column->addWidget(rows_);

    footnote_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    column->addWidget(footnote_);
    column->addStretch(1);

    connect(toggle_, &QAbstractButton::toggled, this, [this](bool on) {
        if (onSwitch_)
            onSwitch_(on);
        rebuild();
    });
}

bool LimitsCard::showsLimits() const
{
    return toggle_->isChecked();
}

void LimitsCard::show(const std::optional<CodexLimits>& limits, double now,
                      const std::function<std::string(double)>& shortTime)
{
    limits_ = limits;
    now_ = now;
    // The function is kept and called again on later flips of the switch, so whatever it captures
    // by reference has to outlive this card.
    shortTime_ = shortTime;
    rebuild();
}

void LimitsCard::rebuild()
{
    const bool on = showsLimits();
    // Set before the early return below, because the footnote is shown in both switch positions.
    // Before the first show(), limits_ is absent and shortTime_ is empty.
    footnote_->setText(q(agentsScreen::limitsFootnote(on, limits_, shortTime_)));

    // takeAt() hands over the layout item but not its widget, which stays a child of rows_. The
    // item is deleted here; the widget is hidden at once because deleteLater() waits for the event
    // loop, and until then the old row would still be drawn under the new ones.
    while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before the switch is tested, so shownLines() is empty while the card is off.
    lines_.clear();
    rows_->setVisible(on);
    if (!on)
        return;
    if (!limits_) {
        rowsColumn_->addWidget(agentLine(AgentKind::codex, quorvel::tr("Codex hasn't recorded its limits today."), false));
    } else {
        // The primary window comes first, and an absent one is skipped. With both present the card
        // ends up with three rows, counting the Claude Code line below; with neither, just that
        // line.
        for (const std::optional<CodexLimits::Window>& window : {limits_->primary, limits_->secondary})
            if (window)
                rowsColumn_->addWidget(limitRow(agentsScreen::limitRow(*limits_, *window, now_)));
    }
    rowsColumn_->addWidget(agentLine(
        AgentKind::claudeCode,
        quorvel::tr("Claude Code doesn't keep its limits on this Mac, and Quorvel won't go online to ask."), true));
}

QWidget* LimitsCard::limitRow(const agentsScreen::LimitRow& row)
{
    // The colour word comes from the same barWarns flag that colours the meter below, so the
    // recorded text tells what was drawn.
    std::ostringstream line;
    line << row.title << "|" << row.used << "|" << row.reset << "|" << row.barValue << "|"
         << (row.barWarns ? "orange" : "blue");
    lines_.push_back(line.str());

    auto* holder = new QWidget;
    auto* items = new QHBoxLayout(holder);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);
    items->addWidget(new AgentIcon(AgentKind::codex, 26), 0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(7);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new TextLabel(q(row.title), Fonts::body13, Theme::label), 1);
    FontStyle used{13, FontWeight::semibold};
    used.tabularDigits = true;
    top->addWidget(new TextLabel(q(row.used), used, Theme::label));
    stack->addLayout(top);
    stack->addWidget(new Meter(row.barValue, 5, row.barWarns ? Theme::orange : Theme::blue));
    auto* reset = new TextLabel(q(row.reset), Fonts::caption12, Theme::label3);
    reset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stack->addWidget(reset);
    items->addLayout(stack, 1);
    // Read as one element.
    holder->setAccessibleName(q(row.title + ", " + row.used + ", " + row.reset));
    return holder;
}

QWidget* LimitsCard::agentLine(AgentKind kind, const std::string& text, bool wraps)
{
    lines_.push_back(text);
    auto* holder = new QWidget;
    auto* items = new QHBoxLayout(holder);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);
    // Text that may run over several lines puts the icon at its first line; a single line is
    // centred on the icon instead.
    items->addWidget(new AgentIcon(kind, 26), 0, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    TextLabel* label = wraps ? wrappedText(q(text), Fonts::body13, Theme::label2)
                             : new TextLabel(q(text), Fonts::body13, Theme::label2);
    items->addWidget(label, 1, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    return holder;
}

} // namespace quorvel
