/*
 * Runs the AI Agents screen as a loop: a pass hands a snapshot of the model to the source's
 * refresh, apply stores the result and redraws, and then a timer is set for the next pass or, with
 * the window hidden, the loop rests. The window's visibility stops and restarts the loop. Drawing
 * reads the stored sessions, tokens and loaded flag, so these are set before show. The texts come
 * from the plain functions of agentsScreen, and buttons in the header and rows call back here with
 * a process id or a folder.
 */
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
    // Each piece of work holds the watcher: when the screen lets it go during a long pass (the first read of
    // a day of logs), the last reference goes on the watcher's own thread once the pass ends, and the
    // watcher's queue stops there without anyone waiting for it.
    std::shared_ptr<AgentWatcher> owned(std::move(watcher));
    // The bare pointer is good inside refresh because refresh is called from work given to run,
    // and that work holds a strong reference until it is done.
    AgentWatcher* raw = owned.get();
    Source source;
    source.refresh = [raw](const Snapshot& snapshot) { return raw->refreshNow(snapshot); };
    // A weak reference, so that keep alone decides how long an unused watcher lives. Once it has
    // gone, the lock fails and the work is dropped.
    source.run = [raw, weak = std::weak_ptr<AgentWatcher>(owned)](std::function<void()> work) {
        if (std::shared_ptr<AgentWatcher> held = weak.lock())
            raw->onThread([held, work = std::move(work)] { work(); });
    };
    source.keep = owned;
    return source;
}

AgentsScreen::SourceMaker AgentsScreen::newWatcher()
{
    return [] { return Source::watcher(std::make_unique<AgentWatcher>()); };
}

AgentsScreen::AgentsScreen(AppModel& model, QWidget* parent) : AgentsScreen(model, newWatcher(), parent) {}

AgentsScreen::AgentsScreen(AppModel& model, SourceMaker makeSource, QWidget* parent)
    : QWidget(parent), model_(model), makeSource_(std::move(makeSource)),
      frame_(this, q(quorvel::tr("AI Agents"))),
      load_([this](std::function<void()> work) { runOnSource(std::move(work)); }, model.services().main)
{
    QVBoxLayout* column = frame_.column();
    column->setSpacing(sectionSpacing);
    header_ = new AgentsHeader([this](std::int32_t pid) { openIn(pid); });
    column->addWidget(header_);
    column->addWidget(buildTable());
    column->addWidget(buildCards());
    column->addStretch(1);
    connect(&model_, &AppModel::windowVisibleChanged, this, [this] { windowVisibilityChanged(); });
    // This must follow the building above: show uses the header, table and card pointers without
    // checking them.
    show();
    // The first pass runs even while the window is hidden (the screen is built before the window shows):
    // the screen then has something to show at once, and the loop waits for the window.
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
    // Without a settings store the limits start switched off, and a change of the switch isn't
    // kept.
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
    // fmod keeps the sign of its first argument, so a day is added and the remainder taken again:
    // -3600 becomes 82800, which is hour 23. Without a known offset the hour is that of UTC.
    const double seconds = std::fmod(std::fmod(local, 86400.0) + 86400.0, 86400.0);
    return std::clamp(static_cast<int>(seconds / 3600), 0, 23);
}

agentsScreen::ClockTexts AgentsScreen::clockTexts() const
{
    const Calendar* calendar = model_.services().calendar;
    return {clockTime::shortTime, clockTime::weekday, [calendar](double a, double b) {
                auto dayA = calendar->startOfDay(a);
                // Two missing day starts would compare equal, so a missing one is ruled out first
                // and counts as a different day.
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
    if (!source_.refresh)
        source_ = makeSource_ ? makeSource_() : Source{};
    // With no refresh to call, the loop stops here with passUnderWay_ still false, so the next
    // showing of the window tries again.
    if (!source_.refresh)
        return;
    passUnderWay_ = true;
    Snapshot snapshot = model_.snapshot();
    // The work gets its own copies of refresh and the snapshot, because rest may empty source_
    // while the pass is still running.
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
    // The first pass may end with the window still hidden; resting here drops its source, and
    // showing the window starts a new one.
    if (model_.windowVisible())
        scheduleNext();
    else
        rest();
}

void AgentsScreen::scheduleNext()
{
    const double seconds = loaded_ ? periodWithData : periodBeforeData;
    // The timer can outlive both the screen and this run of the loop. If run_ was 3 here and
    // hiding the window made it 4, the old timer does nothing; without the check, hiding and
    // showing again within the period would leave two loops going.
    QPointer<AgentsScreen> screen(this);
    auto next = [screen, run = run_] {
        if (screen && screen->run_ == run)
            screen->pass();
    };
    if (const auto& after = model_.services().after) {
        after(seconds, std::move(next));
        return;
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, std::move(next));
}

void AgentsScreen::runOnSource(std::function<void()> work)
{
    // Looked up at the time of the call, since load_ is given this runner before any source
    // exists. A source without run does its work at once on the calling thread.
    if (source_.run)
        source_.run(std::move(work));
    else
        work();
}

void AgentsScreen::rest()
{
    ++run_;
    load_.cancel();
    // A cancelled pass can't be relied on to reach apply, so the flag is cleared here. Left true,
    // it would keep windowVisibilityChanged from starting the next pass.
    passUnderWay_ = false;
    source_ = Source{};
}

void AgentsScreen::windowVisibilityChanged()
{
    if (!model_.windowVisible()) {
        rest();
        return;
    }
    // A first pass begun while the window was hidden may still be running; its apply will then
    // schedule the next one.
    if (!passUnderWay_)
        pass();
}

// Redraws from the stored result. Within this class the name hides QWidget::show, so a call here
// doesn't make the widget visible.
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
        // deleteLater leaves the old row alive until the event loop runs again, so it is taken out
        // of the layout and hidden first and never stands beside its replacement.
        rowsColumn_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    AgentSessionRow::Actions actions{[this](std::int32_t pid) { openIn(pid); },
                                     [this](const std::string& folder) { showProject(folder); }};
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        // Sessions and cells are paired by index, which holds because agentsScreen::rows builds
        // one cell set per session in the same order.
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
