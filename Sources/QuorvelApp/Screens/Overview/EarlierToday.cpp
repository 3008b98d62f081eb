#include "QuorvelApp/Screens/Overview/EarlierToday.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/ClampedText.hpp"
#include "QuorvelApp/Screens/Overview/ClockTime.hpp"
#include "QuorvelApp/Screens/Overview/EarlierTodayCards.hpp"
#include "QuorvelApp/Screens/Overview/WrappedText.hpp"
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

QWidget* eventCard(const VerdictEvent& event, int timeWidth)
{
    auto* card = new QWidget;
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);
    auto* clock = new TextLabel(q(clockTime::shortTime(event.at)), timeFont(), Theme::label3);
    clock->setFixedWidth(timeWidth);
    auto* clockColumn = new QVBoxLayout;
    clockColumn->setContentsMargins(0, 1, 0, 0);
    clockColumn->addWidget(clock);
    clockColumn->addStretch(1);
    row->addLayout(clockColumn);
    auto* iconColumn = new QVBoxLayout;
    iconColumn->addWidget(new AppIcon(event.bundlePath, !event.bundlePath, 22));
    iconColumn->addStretch(1);
    row->addLayout(iconColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ClampedText(q(event.title), Fonts::body13, Theme::label, 2));
    texts->addWidget(new ClampedText(q(event.detail), Fonts::caption12, Theme::label3, 2));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    card->setAccessibleName(q(event.title + ". " + event.detail));
    return card;
}

} // namespace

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
    connect(&model_, &AppModel::eventsChanged, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void EarlierToday::refresh()
{
    const std::vector<VerdictEvent> cards = earlierToday::cards(model_.events());
    if (cards.empty()) {
        auto* sentence = wrappedText(q(earlierToday::nothingToReport(model_.startedAt())), Fonts::body13, Theme::label3);
        sentence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        sentence->setMinimumHeight(36);
        body_.replace(sentence);
        return;
    }
    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    const int timeWidth = timeColumn(cards);
    for (const VerdictEvent& event : cards)
        columns->addWidget(eventCard(event, timeWidth), 1, Qt::AlignTop);
    // Empty columns keep every card a third of the row wide.
    for (std::size_t i = cards.size(); i < earlierToday::columns; ++i) {
        auto* filler = new QWidget;
        filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        filler->setFixedHeight(1);
        columns->addWidget(filler, 1, Qt::AlignTop);
    }
    body_.replace(row);
}

} // namespace quorvel
