#include "QuorvelApp/Screens/Overview/EarlierToday.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Design/ClampedText.hpp"
#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Screens/Overview/EarlierTodayCards.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

FontStyle timeFont()
{
    FontStyle time = Fonts::caption12;
    time.tabularDigits = true;
    return time;
}

// The time column is as wide in every card, so the icons and titles line up: 40, or the widest time shown
// when the locale's short time ("10:41 PM") needs more.
int timeColumn(const std::vector<VerdictEvent>& cards)
{
    double widest = EarlierToday::timeColumnWidth;
    const QFont font = makeFont(timeFont());
    for (const VerdictEvent& event : cards)
        widest = std::max(widest, tabularWidth(font, q(clockTime::shortTime(event.at))));
    return static_cast<int>(std::ceil(widest));
}

} // namespace

// One event: its time in a column as wide in every card, the icon of its app (or this computer's), and its
// title and detail, each on at most two lines. A publish shows the event now in this place in the same card.
class EventCard : public QWidget {
public:
    EventCard()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->setAlignment(Qt::AlignTop);
        clock_ = new TextLabel(QString(), timeFont(), Theme::label3);
        auto* clockColumn = new QVBoxLayout;
        clockColumn->setContentsMargins(0, 1, 0, 0);
        clockColumn->addWidget(clock_);
        clockColumn->addStretch(1);
        row->addLayout(clockColumn);
        auto* iconColumn = new QVBoxLayout;
        icon_ = new AppIcon(std::nullopt, false, 22);
        iconColumn->addWidget(icon_);
        iconColumn->addStretch(1);
        row->addLayout(iconColumn);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        title_ = new ClampedText(QString(), Fonts::body13, Theme::label, 2);
        texts->addWidget(title_);
        detail_ = new ClampedText(QString(), Fonts::caption12, Theme::label3, 2);
        texts->addWidget(detail_);
        texts->addStretch(1);
        row->addLayout(texts, 1);
    }

    void setEvent(const VerdictEvent& event, int timeWidth)
    {
        clock_->setText(q(clockTime::shortTime(event.at)));
        if (clock_->minimumWidth() != timeWidth || clock_->maximumWidth() != timeWidth)
            clock_->setFixedWidth(timeWidth);
        icon_->setSource(event.bundlePath, !event.bundlePath);
        title_->setText(q(event.title));
        detail_->setText(q(event.detail));
        setAccessibleName(q(event.title + ". " + event.detail));
        // Taller or shorter text changes the card's height: the row learns it now, not a turn of the loop later.
        updateGeometry();
    }

private:
    TextLabel* clock_;
    AppIcon* icon_;
    ClampedText* title_;
    ClampedText* detail_;
};

EarlierToday::EarlierToday(AppModel& model, QWidget* parent) : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(new TextLabel(q(quorvel::tr("Earlier today")), Fonts::sectionTitle, Theme::label));
    header->addStretch(1);
    auto* history = new LinkButton(q(quorvel::tr("Open History")), 12);
    connect(history, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::history); });
    header->addWidget(history);
    column->addLayout(header);

    nothing_ = wrappedText(QString(), Fonts::body13, Theme::label3);
    nothing_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nothing_->setMinimumHeight(36);
    column->addWidget(nothing_);
    row_ = new QWidget;
    auto* columns = new QHBoxLayout(row_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    // Cards first, fillers after: a card and the filler of its column are never shown together.
    for (EventCard*& card : cards_) {
        card = new EventCard;
        columns->addWidget(card, 1, Qt::AlignTop);
    }
    for (QWidget*& filler : fillers_) {
        filler = new QWidget;
        filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        filler->setFixedHeight(1);
        columns->addWidget(filler, 1, Qt::AlignTop);
    }
    column->addWidget(row_);
    connect(&model_, &AppModel::eventsChanged, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void EarlierToday::refresh()
{
    const std::vector<VerdictEvent> cards = earlierToday::cards(model_.events());
    nothing_->setVisible(cards.empty());
    row_->setVisible(!cards.empty());
    if (cards.empty())
        nothing_->setText(q(earlierToday::nothingToReport(model_.startedAt())));
    else
        showCards(cards);
}

void EarlierToday::showCards(const std::vector<VerdictEvent>& cards)
{
    const int timeWidth = timeColumn(cards);
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        // Shown first, so the new text's height reaches the layout.
        const bool shown = i < cards.size();
        cards_[i]->setVisible(shown);
        fillers_[i]->setVisible(!shown);
        if (shown)
            cards_[i]->setEvent(cards[i], timeWidth);
    }
}

} // namespace quorvel
