#include "QuorvelApp/Screens/Agents/AgentsScreen.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Agents/AgentSessionRow.hpp"
#include "QuorvelApp/Screens/Agents/AgentsHeader.hpp"
#include "QuorvelApp/Screens/Agents/LimitsCard.hpp"
#include "QuorvelApp/Screens/Agents/TokensCard.hpp"
#include "QuorvelApp/Screens/PartScreens/RowTable.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int sectionSpacing = 22;

} // namespace

AgentsScreen::Source AgentsScreen::Source::watcher(std::unique_ptr<AgentWatcher> watcher)
{
    // The screen holds the only reference, so the watcher ends on the main thread: it finishes the pass it
    // has in hand and drops the result. The passes hold the watcher by address only.
    std::shared_ptr<AgentWatcher> owned(std::move(watcher));
    AgentWatcher* raw = owned.get();
    Source source;
    source.refresh = [raw](const Snapshot& snapshot) { return raw->refreshNow(snapshot); };
    source.run = [raw](std::function<void()> work) { raw->onThread(std::move(work)); };
    source.keep = owned;
    return source;
}

AgentsScreen::AgentsScreen(AppModel& model, QWidget* parent)
    : AgentsScreen(model, Source::watcher(std::make_unique<AgentWatcher>()), parent)
{
}

AgentsScreen::AgentsScreen(AppModel& model, Source source, QWidget* parent)
    : QWidget(parent), model_(model), source_(std::move(source)), frame_(this, q(quorvel::tr("AI Agents"))),
      load_(source_.run, model.services().main)
{
    QVBoxLayout* column = frame_.column();
    column->setSpacing(sectionSpacing);
    header_ = new AgentsHeader([this](std::int32_t pid) { openIn(pid); });
    column->addWidget(header_);
    column->addWidget(buildTable());
    column->addWidget(buildCards());
    column->addStretch(1);
    show();
    pass();
}

AgentsScreen::~AgentsScreen() = default;

QWidget* AgentsScreen::buildTable()
{
    const RowTable table = makeRowTable(AgentSessionRow::heading(), QString());
    empty_ = table.empty;
    rowsColumn_ = table.rows;
    return table.widget;
}

QWidget* AgentsScreen::buildCards()
{
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    SettingsStore* settings = model_.services().settings;
    const bool showLimits = settings && settings->boolValue(showLimitsKey);
    limitsCard_ = new LimitsCard(showLimits, [settings](bool on) {
        if (settings)
            settings->set(showLimitsKey, on);
    });
    tokensCard_ = new TokensCard;
    // Equal shares, both as tall as the taller one.
    row->addWidget(limitsCard_, 1);
    row->addWidget(tokensCard_, 1);
    return cards;
}

double AgentsScreen::now() const
{
    return model_.services().clock->now();
}

int AgentsScreen::currentHour() const
{
    const double at = now();
    const double local = at + model_.services().calendar->secondsFromUTC(at).value_or(0);
    const double seconds = std::fmod(std::fmod(local, 86400.0) + 86400.0, 86400.0);
    return std::clamp(static_cast<int>(seconds / 3600), 0, 23);
}

agentsScreen::ClockTexts AgentsScreen::clockTexts() const
{
    const Calendar* calendar = model_.services().calendar;
    return {clockTime::shortTime, clockTime::weekday, [calendar](double a, double b) {
                auto dayA = calendar->startOfDay(a);
                return dayA && dayA == calendar->startOfDay(b);
            }};
}

QString AgentsScreen::subtitle() const
{
    return q(agentsScreen::subtitle(sessions_, loaded_));
}

void AgentsScreen::pass()
{
    // One pass at a time: the next is scheduled when this one's result has been shown.
    passUnderWay_ = true;
    Snapshot snapshot = model_.snapshot();
    auto refresh = source_.refresh;
    load_.restart(
        "pass", [refresh, snapshot = std::move(snapshot)] { return refresh(snapshot); },
        [this](AgentWatcher::Result result) { apply(std::move(result)); });
}

void AgentsScreen::apply(AgentWatcher::Result result)
{
    passUnderWay_ = false;
    sessions_ = std::move(result.sessions);
    tokens_ = std::move(result.tokens);
    loaded_ = model_.hasData();
    show();
    scheduleNext();
}

void AgentsScreen::scheduleNext()
{
    const double seconds = loaded_ ? periodWithData : periodBeforeData;
    QPointer<AgentsScreen> screen(this);
    auto next = [screen] {
        if (screen)
            screen->pass();
    };
    if (const auto& after = model_.services().after) {
        after(seconds, std::move(next));
        return;
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, std::move(next));
}

void AgentsScreen::show()
{
    const double at = now();
    frame_.pane()->setSubtitle(subtitle());
    header_->show(agentsScreen::header(sessions_, loaded_, at));
    showRows();
    tokensCard_->show(agentsScreen::tokenCard(tokens_, sessions_, currentHour()));
    limitsCard_->show(tokens_.codexLimits, at, clockTime::shortTime);
}

void AgentsScreen::showRows()
{
    std::vector<agentsScreen::Row> cells = agentsScreen::rows(sessions_, now(), clockTexts());
    empty_->setText(q(agentsScreen::emptyTableText(loaded_)));
    empty_->setVisible(sessions_.empty());
    // Rows are made anew only when what they show changed, so a row under the pointer stays put.
    if (cells == shownRows_ && rows_.size() == cells.size())
        return;
    shownRows_ = cells;
    for (AgentSessionRow* row : rows_) {
        rowsColumn_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    AgentSessionRow::Actions actions{[this](std::int32_t pid) { openIn(pid); },
                                     [this](const std::string& folder) { showProject(folder); }};
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        auto* row = new AgentSessionRow(sessions_[i], cells[i], actions);
        rowsColumn_->addWidget(row);
        rows_.push_back(row);
    }
}

void AgentsScreen::openIn(std::int32_t pid)
{
    if (Workspace* workspace = model_.services().workspace)
        workspace->activate(pid);
}

void AgentsScreen::showProject(const std::string& folder)
{
    // Nothing happens when the folder has gone.
    model_.reveal(folder);
}

} // namespace quorvel
