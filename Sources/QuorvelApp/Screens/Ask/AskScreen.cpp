/*
 * Assembles the pane, the scrolling column and the composer, and keeps them in step with the chat.
 * A question goes from the composer to the host and comes back only as a change of the chat, which
 * the observer turns into syncRows(), refresh() and a scroll to the end. `followEnd_` links the
 * scrolling parts: the observer sets it, a scroll by hand clears it, and a change of the scroll
 * range obeys it. The constructor fills the rows before it starts observing, and the destructor
 * ends the observing.
 */
#include "QuorvelApp/Screens/Ask/AskScreen.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Design/ClearScrollArea.hpp"
#include "QuorvelApp/Design/GlassCapsule.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Ask/AskAppIcon.hpp"
#include "QuorvelApp/Screens/Ask/AskChatHost.hpp"
#include "QuorvelApp/Screens/Ask/AskComposer.hpp"
#include "QuorvelApp/Screens/Ask/AskMessageRow.hpp"
#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Ask/AskEngine.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int maximumColumn = static_cast<int>(askScreen::columnWidth);

// `inner` centred in a row, at most the column's width.
QHBoxLayout* centred(QWidget* inner)
{
    // The inner widget alone has a stretch factor, so it takes all the width up to its maximum and
    // the ends share what is left: in a row 1000 wide, 760 goes to the column and 120 to each
    // side.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    inner->setMaximumWidth(maximumColumn);
    row->addWidget(inner, 1);
    row->addStretch(0);
    return row;
}

} // namespace

// The model is held by reference and must outlive the screen. syncRows() and refresh() use
// `column_`, `welcome_` and `composer_`, so all three are made before the first call.
AskScreen::AskScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), host_(AskChatHost::of(model))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pane_ = new Pane(q(quorvel::tr("Ask Quorvel")),
                     q(quorvel::tr("Answers about this Mac, worked out on this Mac")));
    outer->addWidget(pane_);

    auto* capsule = new GlassCapsule;
    newChat_ = new ToolbarButton("plus", q(quorvel::tr("New Chat")), false);
    // Never disabled: while an answer is being worked out a click does nothing.
    connect(newChat_, &QAbstractButton::clicked, this, [this] { host_.chat().startOver(); });
    capsule->addWidget(newChat_);
    pane_->tools()->addWidget(capsule);

    // The conversation: one centred column that scrolls.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 8, 24, 20);
    auto* columnWidget = new QWidget;
    column_ = new QVBoxLayout(columnWidget);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(static_cast<int>(askScreen::rowSpacing));
    // The welcome takes index 0 of the column and the stretch the last place; syncRows() counts on
    // both when it inserts rows.
    welcome_ = buildWelcome();
    column_->addWidget(welcome_);
    column_->addStretch(1);
    pageLayout->addLayout(centred(columnWidget));

    scroll_ = clearScrollArea(page);
    pane_->content()->addWidget(scroll_, 1);

    QScrollBar* bar = scroll_->verticalScrollBar();
    // The animation sets the bar's value directly, which does not emit actionTriggered, so the
    // screen's own scrolling never ends the following.
    scrolling_ = new QPropertyAnimation(bar, "value", this);
    scrolling_->setDuration(200);
    scrolling_->setEasingCurve(QEasingCurve::OutQuad);
    // The range changes as new rows are laid out, possibly more than once, and each change aims
    // the scroll at the new end.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (followEnd_)
            scrollToEnd();
    });
    // A scroll of the person's own ends the following.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { followEnd_ = false; });

    auto* composerArea = new QWidget;
    auto* composerLayout = new QVBoxLayout(composerArea);
    composerLayout->setContentsMargins(24, 4, 24, 14);
    // The snapshot or the guide may not be there yet, and empty ones stand in. The suggestions are
    // worked out just this once and stay the same for the life of the screen.
    const AskChat::Inputs now = host_.inputs();
    const std::vector<std::string> suggestions = AskEngine::suggestions(
        now.snapshot ? *now.snapshot : Snapshot{}, now.guide ? *now.guide : *ProcessGuide::empty());
    composer_ = new AskComposer(suggestions, askScreen::footnote(host_.chat().rewriterAvailable()));
    composer_->onAsk = [this](const std::string& question) { host_.ask(question); };
    composerLayout->addLayout(centred(composer_));
    pane_->content()->addWidget(composerArea, 0);

    syncRows();
    refresh();
    // Later changes scroll to the newest message; the first showing stays where the list starts.
    observer_ = host_.chat().observe([this] {
        syncRows();
        refresh();
        if (!host_.chat().messages().empty()) {
            followEnd_ = true;
            // Rows just added have no geometry until the event loop has run the layout, so the
            // scroll waits one turn. Giving `this` as context drops the call if the screen is
            // destroyed first.
            QTimer::singleShot(0, this, [this] { scrollToEnd(); });
        }
    });

    // Comes last, so that questions asked here already reach the observer and show up as rows.
    // Without a settings store nothing is asked at launch.
    if (const SettingsStore* settings = model_.services().settings)
        host_.askAtLaunch(askScreen::launchQuestions(settings->string("qv.ask")));
}

// The chat belongs to the host and not to the screen; without this, its next change would call
// into a destroyed screen.
AskScreen::~AskScreen()
{
    host_.chat().stopObserving(observer_);
}

QWidget* AskScreen::buildWelcome()
{
    auto* welcome = new QWidget;
    auto* lines = new QVBoxLayout(welcome);
    lines->setContentsMargins(0, 70, 0, 0);
    lines->setSpacing(12);
    lines->addWidget(new AskAppIcon(56), 0, Qt::AlignHCenter);
    auto* title =
        new TextLabel(q(quorvel::tr("Ask about your Mac.")), FontStyle{22, FontWeight::bold}, Theme::label);
    title->setTracking(-0.4);
    title->setAlignment(Qt::AlignCenter);
    title->setAccessibleDescription(QStringLiteral("heading"));
    lines->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = wrappedText(
        q(quorvel::tr("What a process is, whether it's safe to quit, why the fans came on, where the "
                      "battery went. Quorvel answers from what it has measured and from its written "
                      "guide, and says so when it doesn't know.")),
        Fonts::body13, Theme::label2);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setMaximumWidth(520);
    lines->addWidget(text, 0, Qt::AlignHCenter);
    return welcome;
}

// Runs at every showing and not just the first, so typing can start without a click on the field.
void AskScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    composer_->focusField();
}

// The welcome is hidden and never taken out of the column, which keeps its index 0 occupied.
void AskScreen::refresh()
{
    const AskChat& chat = host_.chat();
    welcome_->setVisible(chat.messages().empty());
    composer_->setBusy(chat.isBusy());
}

// Matches rows to messages from the front and stops at the first difference. With rows A, B and
// messages A, B, C, both rows are kept and C goes in at index 3, after the welcome, A and B. After
// a new chat the list is empty, nothing matches and all rows go.
void AskScreen::syncRows()
{
    const std::vector<AskChat::Message>& messages = host_.chat().messages();
    // Messages are only ever appended, replaced in place or all taken away: a row whose id sits at the same
    // place is kept and shown anew, the rest are made or removed.
    std::size_t kept = 0;
    while (kept < rows_.size() && kept < messages.size() && rows_[kept]->id() == messages[kept].id) {
        rows_[kept]->setMessage(messages[kept]);
        ++kept;
    }
    // Taken out of the layout at once, because deleteLater() alone would leave the old rows there
    // and shift the indices used for the inserts below.
    for (std::size_t i = kept; i < rows_.size(); ++i) {
        column_->removeWidget(rows_[i]);
        rows_[i]->deleteLater();
    }
    // Drops the pointers before the event loop deletes the rows.
    rows_.resize(kept);
    for (std::size_t i = kept; i < messages.size(); ++i) {
        auto* row = new AskMessageRow(messages[i], [this](Screen screen) { model_.setScreen(screen); });
        // After the welcome and the rows before it; the stretch stays last.
        column_->insertWidget(static_cast<int>(1 + i), row);
        rows_.push_back(row);
    }
}

// A running animation still aims at the maximum it began with, so it is started again from where
// the bar is. If it has reached 250 on its way to 400 when the maximum grows to 520, it goes from
// 250 to 520 in a fresh 200 ms. With the bar at rest at the end there is nothing to do.
void AskScreen::scrollToEnd()
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->value() == bar->maximum() && scrolling_->state() != QAbstractAnimation::Running)
        return;
    scrolling_->stop();
    scrolling_->setStartValue(bar->value());
    scrolling_->setEndValue(bar->maximum());
    scrolling_->start();
}

} // namespace quorvel
