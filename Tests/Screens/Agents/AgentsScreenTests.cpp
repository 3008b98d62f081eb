// The AI Agents screen on a model fed by hand and a fake watcher: what the header, table and cards show for
// each state, the plan-limits switch kept in the settings, "Open in" through the workspace, the agent icons
// from desktop entries, and the refresh loop's cadence against a watcher that answers late.

#include "QuorvelApp/Screens/Agents/AgentsScreen.hpp"

#include "AppModel/ModelHarness.hpp"
#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Screens/Agents/AgentIcon.hpp"
#include "QuorvelApp/Screens/Agents/AgentSessionRow.hpp"
#include "QuorvelApp/Screens/Agents/AgentsHeader.hpp"
#include "QuorvelApp/Screens/Agents/LimitsCard.hpp"
#include "QuorvelApp/Screens/Agents/TokenChart.hpp"
#include "QuorvelApp/Screens/Agents/TokensCard.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel {
namespace {

using testing::ModelHarness;

// 2027-01-15 00:00:00 UTC; the harness's calendar is UTC.
constexpr double midnight = 1'800'000'000.0 - 8 * 3600;

// Builds a session with every value a full row needs, so a test changes or resets just the field
// it is about. The expected texts rest on these numbers: 300u << 20 bytes reads as "300 MB", two
// such sessions as "600 MB", 12'400 tokens as "12K" and 2.5 as "2.5%". The id comes from the
// project name, so sessions in one test need different names to stay distinct.
AgentSession session(std::string project, AgentState state, std::vector<std::int32_t> pids = {100})
{
    AgentSession made;
    made.kind = AgentKind::claudeCode;
    made.id = "claude-code:/home/ann/" + project;
    made.project = project;
    made.folder = "/home/ann/" + project;
    made.pids = std::move(pids);
    made.state = state;
    made.memory = 300u << 20;
    made.cpuOfOneCore = 2.5;
    made.tokensToday = 12'400;
    made.openedIn = "Console";
    made.openedInPID = 900;
    return made;
}

// A watcher whose answers the test writes, run on a queue the test drains by hand (a slow watcher answers
// only when the test says so).
struct FakeWatcher {
    // refresh() copies this when the queued work runs, not when the pass starts, so a test may
    // still change it before calling answer().
    AgentWatcher::Result next;
    std::deque<std::function<void()>> queued;
    int refreshes = 0;
    // Looked at on each run() call, so switching it also affects a screen that already holds a
    // source from this watcher.
    bool inline_ = true;

    // Both closures keep a pointer to this FakeWatcher, so it must stay in place and outlive the
    // screens that use it. refresh counts the reads that really ran, which in queued mode lags
    // behind the passes the screen has started.
    AgentsScreen::Source source()
    {
        AgentsScreen::Source made;
        made.refresh = [this](const Snapshot&) {
            ++refreshes;
            return next;
        };
        made.run = [this](std::function<void()> work) {
            if (inline_)
                work();
            else
                queued.push_back(std::move(work));
        };
        return made;
    }
    void answer()
    {
        // Needs a queued pass, since front() on an empty deque is undefined. The work is moved out
        // and its slot removed before it runs, so work that queues more finds the deque in order.
        auto work = std::move(queued.front());
        queued.pop_front();
        work();
    }
};

// Joins the hand-driven model, clock and main queue to the fake watcher. A screen refers to the
// model and its source points back here, so each test declares its Harness before its screen and
// the screen is destroyed first.
struct Harness {
    ModelHarness model;
    FakeWatcher watcher;
    AppModel* app = nullptr;
    int sourcesMade = 0;

    Harness()
    {
        app = &model.build();
        // The refresh loop schedules a next pass only while the window is visible, so without this
        // a screen would make one pass and stop.
        app->setWindowVisible(true);
    }

    // Gives the model its first data: an app using the CPU.
    void deliverData()
    {
        model.deliver(testing::updateAt(model.clock, {testing::row("app:x", "X", 12)}));
    }

    // Returns a screen whose first pass has been delivered when the watcher runs inline: the pass
    // runs during construction and runPending() hands its result over. With inline_ false the pass
    // is still waiting in the watcher's queue on return. sourcesMade counts how often the screen
    // asks for a new watcher.
    std::unique_ptr<AgentsScreen> open()
    {
        auto screen = std::make_unique<AgentsScreen>(*app, [this] {
            ++sourcesMade;
            return watcher.source();
        });
        model.main.runPending();
        return screen;
    }

    // Runs the newest scheduled pass and delivers its result.
    double runScheduled()
    {
        // Needs at least one scheduled pass. The entry is copied and removed before it runs,
        // because a pass that completes schedules its successor in the same list; popping
        // afterwards would throw away the new entry and keep the old one.
        auto [seconds, work] = model.scheduled.back();
        model.scheduled.pop_back();
        work();
        model.main.runPending();
        return seconds;
    }
};

std::string text(TextLabel* label)
{
    return label->text().toStdString();
}

// Runs each state on a fresh Harness, with the window's data and the sessions set before open() so
// that the first pass already sees both. The first two cases have no sessions and differ only in
// whether the model has data: without it the screen can't yet say that no agent runs.
TEST(AgentsScreen, HeaderForEachState)
{
    struct Case {
        const char* name;
        bool data;
        std::vector<AgentSession> sessions;
        std::string subtitle, word, headline, detail;
        bool button;
    };
    const double now = 1'800'000'000.0;
    // A turn that ended 20 seconds before now is worded as "just now" in the detail line.
    AgentSession waiting = session("api", AgentState::waitingForYou(now - 20));
    AgentSession working = session("web", AgentState::working());
    AgentSession idle = session("docs", AgentState::idle());
    const std::vector<Case> cases{
        {"looking", false, {}, "Looking for agents", "Nothing open", "Looking for AI agents.",
         "Quorvel recognises Claude Code and Codex.", false},
        {"none", true, {}, "0 sessions", "Nothing open", "No AI agents are running.",
         "When you start Claude Code or Codex in a project, it shows up here with what it is doing and what it "
         "costs your Mac.",
         false},
        {"waiting", true, {waiting, working}, "2 sessions \u00B7 1 waiting for you", "Waiting for you",
         "Claude Code is waiting for you in api.",
         "It finished its turn just now. The other one is working or idle.", true},
        {"working", true, {working, idle}, "2 sessions", "Nothing needs you", "1 agent is working. None needs you.",
         "Together they use 600 MB of memory.", false},
        {"idle", true, {idle}, "1 session", "Nothing needs you", "1 agent is open and idle.",
         "Together they hold 300 MB of memory. Closing the ones you're done with gives it back.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.data)
            h.deliverData();
        h.watcher.next.sessions = c.sessions;
        auto screen = h.open();
        EXPECT_EQ(screen->subtitle().toStdString(), c.subtitle);
        EXPECT_EQ(text(screen->header()->word()), c.word);
        EXPECT_EQ(text(screen->header()->headline()), c.headline);
        EXPECT_EQ(text(screen->header()->detail()), c.detail);
        // The screen is never shown here, so isVisible() would be false for every child.
        // isVisibleTo() asks whether the child would appear if the screen did, which is what the
        // expectations mean.
        EXPECT_EQ(screen->header()->button()->isVisibleTo(screen.get()), c.button);
        EXPECT_EQ(screen->emptyNote()->isVisibleTo(screen.get()), c.sessions.empty());
    }
}

// An empty result means two different things. Before the model has data the note says the search
// goes on; only a pass made with data may claim that no session is open, hence runScheduled()
// after deliverData().
TEST(AgentsScreen, EmptyTableSaysWhetherItIsStillLooking)
{
    Harness h;
    h.watcher.next.sessions = {};
    auto screen = h.open();
    EXPECT_EQ(text(screen->emptyNote()), "Looking\u2026");
    h.deliverData();
    h.runScheduled();
    EXPECT_EQ(text(screen->emptyNote()), "No Claude Code or Codex session is open.");
}

TEST(AgentsScreen, TableRowsWithTheirCellsAndMenu)
{
    Harness h;
    h.deliverData();
    // One session with three processes is a single row marked "3 open", but the subtitle counts
    // processes: 3 + 1 gives "4 sessions". The header's detail counts rows instead, so it speaks
    // of "the other one". With no time for the end of the turn, the detail leaves out "just now".
    AgentSession three = session("api", AgentState::waitingForYou(std::nullopt), {100, 101, 102});
    AgentSession silent = session("web", AgentState::working());
    silent.tokensToday.reset();
    // openedIn still says "Console" here, so the missing "Open in" item below shows that the menu
    // goes by the process id and not by the name.
    silent.openedInPID.reset();
    silent.started = midnight - 3600; // yesterday
    // The folder has to exist on disk for the reveal to go through, so it is made inside the
    // harness's own folder. The first session's folder is not created.
    silent.folder = h.model.folder.path("web");
    std::filesystem::create_directories(silent.folder);
    h.watcher.next.sessions = {three, silent};
    auto screen = h.open();

    ASSERT_EQ(screen->rows().size(), 2u);
    const agentsScreen::Row& first = screen->rows()[0]->cells();
    EXPECT_EQ(first.agent, "Claude Code");
    EXPECT_EQ(first.openCount, "3 open");
    EXPECT_EQ(first.state.text, "Waiting for you");
    EXPECT_EQ(first.cpu, "2.5%");
    EXPECT_EQ(first.memory, "300 MB");
    EXPECT_EQ(first.tokens, "12K");
    EXPECT_TRUE(screen->rows()[0]->tokensLabel()->toolTip().isEmpty());
    EXPECT_EQ(screen->subtitle().toStdString(), "4 sessions \u00B7 1 waiting for you");
    EXPECT_EQ(text(screen->header()->detail()), "It finished its turn. The other one is working or idle.");

    const agentsScreen::Row& second = screen->rows()[1]->cells();
    EXPECT_EQ(second.tokens, "\u2013");
    EXPECT_EQ(screen->rows()[1]->tokensLabel()->toolTip().toStdString(),
              "This session hasn't written to its log today, or keeps it somewhere Quorvel doesn't know.");
    EXPECT_NE(second.started.find(' '), std::string::npos) << "a weekday before the time: " << second.started;

    // The menu: "Open in" only where the app is known; the project shown only where the folder exists.
    EXPECT_EQ(screen->rows()[0]->menuItems(), (QStringList{"Open in Console", "Show Project in Finder"}));
    EXPECT_EQ(screen->rows()[1]->menuItems(), (QStringList{"Show Project in Finder"}));
    // choose() takes an index into that row's own menu. In the first row 0 is "Open in" and 1
    // shows the project; the second row lacks "Open in", so its 0 shows the project. One
    // activation and one reveal should result from the three choices.
    screen->rows()[0]->choose(0);
    screen->rows()[0]->choose(1); // /home/ann/api does not exist here
    screen->rows()[1]->choose(0);
    EXPECT_EQ(h.model.workspace.activated, (std::vector<std::int32_t>{900}));
    EXPECT_EQ(h.model.workspace.revealed, (std::vector<std::filesystem::path>{silent.folder}));

    // The header's button raises the waiting session's app.
    screen->header()->button()->click();
    // The list keeps earlier activations, so the second 900 is the one the button added.
    EXPECT_EQ(h.model.workspace.activated, (std::vector<std::int32_t>{900, 900}));
}

// The columns end at the current hour, labelled "Now", and reach back at most twelve hours. At
// 14:01 they run from 3 to 14, so the tokens at 2 fall outside although the chart has a column for
// each hour after that. At 00:20 the day has a single hour and so a single column.
TEST(AgentsScreen, TokenColumnsFollowTheClock)
{
    struct Case {
        double at;
        std::map<int, std::int64_t> claude;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {midnight + 1200, {{0, 10}}, {"Now"}},
        {midnight + 14 * 3600 + 60, {{2, 5}, {14, 7}},
         {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "Now"}},
        // Tokens only at 05:00: the last twelve hours, none of them with a bar.
        {midnight + 23 * 3600 + 59 * 60, {{5, 1}},
         {"12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "Now"}},
    };
    for (const Case& c : cases) {
        Harness h;
        // The clock is set before the data is delivered and the screen opened, because both take
        // their time from it.
        h.model.clock.setNow(c.at);
        h.deliverData();
        h.watcher.next.tokens.byHour[AgentKind::claudeCode] = c.claude;
        h.watcher.next.tokens.byProject[AgentKind::claudeCode]["-home-ann-api"] = 12;
        auto screen = h.open();
        const agentsScreen::TokenCard& card = screen->tokensCard()->chart()->shown();
        std::vector<std::string> labels;
        for (const auto& column : card.columns)
            labels.push_back(column.label);
        EXPECT_EQ(labels, c.labels) << c.at;
        EXPECT_TRUE(card.gridVisible);
        // The total comes from byProject, not from the hours: it is 12 in each case, while the
        // hours add up to 10, 12 and 1.
        EXPECT_EQ(text(screen->tokensCard()->subtitle()), "12 across 0 open sessions and any you closed");
    }
}

// At 14:00 with tokens only at 13:00 the chart still shows seven columns, the hours 8 to 14. Index
// 5 is therefore 13:00 and index 6 is "Now".
TEST(AgentsScreen, TokenChartColumnsShareTheWidthAndCarryTheirHover)
{
    Harness h;
    h.model.clock.setNow(midnight + 14 * 3600);
    h.watcher.next.tokens.byHour[AgentKind::claudeCode] = {{13, 12'400}};
    h.watcher.next.tokens.byProject[AgentKind::claudeCode]["k"] = 12'400;
    auto screen = h.open();
    TokenChart* chart = screen->tokensCard()->chart();
    // Seven columns of 100 take up 700 of the 738, and the remaining 38 are the inset for the grid
    // labels. That places x = 650 in the last column and x = 710 in none.
    chart->resize(738, chart->sizeHint().height());
    const auto& columns = chart->shown().columns;
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_DOUBLE_EQ(chart->columnFrame(0).width(), 100);
    EXPECT_EQ(chart->columnAt(QPointF(650, 50)), 6u);
    EXPECT_FALSE(chart->columnAt(QPointF(710, 50))) << "the grid labels' inset holds no column";
    EXPECT_EQ(columns[6 - 1].hover, "13:00 \u00B7 Claude Code 12K \u00B7 Codex 0");
    // 13:00 is the busiest hour, being the only one with tokens, so its bar has the full height of
    // 120. The hour after it has no tokens and so no hover text.
    EXPECT_DOUBLE_EQ(columns[5].claudeHeight, 120);
    EXPECT_TRUE(columns[6].hover.empty());
}

// The watcher reports limits from the first pass on, yet the card shows none until the switch is
// clicked. The click then shows them without another pass, so the result must have been kept while
// the switch was off.
TEST(AgentsScreen, PlanLimitsBehindASwitchThatPersists)
{
    Harness h;
    const double now = h.model.clock.now();
    CodexLimits limits;
    limits.plan = "plus";
    // Windows are given in minutes: 300 is the 5-hour window and 10080 (7 × 24 × 60) the week. 95
    // minutes and 20 seconds reads as "1 h 35 m", the seconds dropped. Each shown line holds
    // title, use, reset, bar fraction and colour, so 42.4 appears as "42% used" and as 0.424.
    limits.primary = CodexLimits::Window{42.4, 300, now + 95 * 60 + 20};
    limits.secondary = CodexLimits::Window{91, 10080, now + 4 * 86400 + 5 * 3600 + 20};
    limits.asOf = now - 60;
    h.watcher.next.tokens.codexLimits = limits;
    {
        auto screen = h.open();
        LimitsCard* card = screen->limitsCard();
        EXPECT_FALSE(card->showsLimits());
        EXPECT_TRUE(card->shownLines().empty());
        EXPECT_EQ(text(card->footnote()), "Reads the records the agents keep on this Mac. Nothing is sent anywhere. "
                                          "Experimental, and off by default.");

        card->toggle()->click();
        EXPECT_EQ(h.model.settings.boolean(AgentsScreen::showLimitsKey), true);
        EXPECT_EQ(card->shownLines(),
                  (std::vector<std::string>{
                      "Codex Plus \u00B7 5-hour window|42% used|resets in 1 h 35 m|0.424|blue",
                      "Codex Plus \u00B7 this week|91% used|resets in 4 d 5 h|0.91|orange",
                      "Claude Code doesn't keep its limits on this Mac, and Quorvel won't go online to ask."}));
        // Only the start is compared, because the sentence goes on with a time of day.
        EXPECT_EQ(text(card->footnote()).rfind("Read from the record Codex keeps on this Mac, last written at ", 0),
                  0u);
    }
    // A new screen (as after a relaunch) starts with the switch where it was left.
    h.watcher.next.tokens.codexLimits.reset();
    auto again = h.open();
    EXPECT_TRUE(again->limitsCard()->showsLimits());
    EXPECT_EQ(again->limitsCard()->shownLines().front(), "Codex hasn't recorded its limits today.");
    again->limitsCard()->toggle()->click();
    EXPECT_EQ(h.model.settings.boolean(AgentsScreen::showLimitsKey), false);
    EXPECT_TRUE(again->limitsCard()->shownLines().empty());
}

// Two counters are told apart here: passes() rises when the screen starts a pass, refreshes when
// the watcher does the read. The next pass is scheduled only after the last one has been
// delivered, so a slow watcher stretches the interval and passes never pile up.
TEST(AgentsScreen, RefreshesEverySecondUntilDataThenEveryFiveWithoutOverlap)
{
    Harness h;
    h.watcher.inline_ = false; // the watcher answers only when told: a slow one
    auto screen = h.open();
    EXPECT_EQ(screen->passes(), 1) << "the first pass starts at once";
    EXPECT_TRUE(screen->passUnderWay());
    EXPECT_TRUE(h.model.scheduled.empty()) << "no next pass while one is under way";

    h.watcher.answer();
    h.model.main.runPending();
    EXPECT_FALSE(screen->loaded());
    ASSERT_EQ(h.model.scheduled.size(), 1u);
    EXPECT_EQ(h.model.scheduled.back().first, AgentsScreen::periodBeforeData);

    h.runScheduled();
    EXPECT_EQ(screen->passes(), 2);
    EXPECT_TRUE(h.model.scheduled.empty());
    h.deliverData(); // data arrives while the second pass is under way
    h.watcher.answer();
    h.model.main.runPending();
    EXPECT_TRUE(screen->loaded());
    ASSERT_EQ(h.model.scheduled.size(), 1u);
    // There was no data when this pass started, so the longer period shows that the interval is
    // chosen after the pass and not at its start.
    EXPECT_EQ(h.model.scheduled.back().first, AgentsScreen::periodWithData);
    EXPECT_EQ(h.watcher.refreshes, 2);

    // A pass whose answer comes after the screen has gone changes nothing and schedules nothing.
    h.runScheduled();
    EXPECT_EQ(screen->passes(), 3);
    screen.reset();
    h.watcher.answer();
    h.model.main.runPending();
    EXPECT_TRUE(h.model.scheduled.empty());
}

// The scheduled closure stays in the model's list after the screen is destroyed, so it must notice
// that its screen is gone before touching it. The one refresh counted is the pass from open().
TEST(AgentsScreen, AScheduledPassAfterTheScreenHasGoneDoesNothing)
{
    Harness h;
    auto screen = h.open();
    ASSERT_EQ(h.model.scheduled.size(), 1u);
    screen.reset();
    h.runScheduled();
    EXPECT_EQ(h.watcher.refreshes, 1);
}

// Follows the loop through hiding and showing. A hidden window ends it at whichever point it has
// reached, a waiting pass or one under way, and showing the window starts it afresh with a new
// source.
TEST(AgentsScreen, StopsWhileTheWindowIsHiddenAndStartsANewWatcherWhenItShows)
{
    Harness h;
    auto screen = h.open();
    EXPECT_EQ(h.sourcesMade, 1);
    ASSERT_EQ(h.model.scheduled.size(), 1u);

    // The window closes: the pass already scheduled does nothing, and nothing more is scheduled.
    h.app->setWindowVisible(false);
    h.runScheduled();
    EXPECT_EQ(h.watcher.refreshes, 1);
    EXPECT_TRUE(h.model.scheduled.empty());

    // Shown again: a new watcher and a pass at once, then the loop goes on.
    h.app->setWindowVisible(true);
    h.model.main.runPending();
    EXPECT_EQ(h.sourcesMade, 2);
    EXPECT_EQ(h.watcher.refreshes, 2);
    EXPECT_EQ(h.model.scheduled.size(), 1u);

    // A pass under way when the window closes is dropped, and its loop ends there.
    h.watcher.inline_ = false;
    h.runScheduled();
    EXPECT_TRUE(screen->passUnderWay());
    h.app->setWindowVisible(false);
    // The answer still arrives after the window has closed. It must clear passUnderWay() without
    // scheduling anything, or the loop would either stay blocked or run on while hidden.
    h.watcher.answer();
    h.model.main.runPending();
    EXPECT_FALSE(screen->passUnderWay());
    EXPECT_TRUE(h.model.scheduled.empty());

    // Built while the window is hidden (the screen the app starts on): one pass, then it waits.
    screen.reset();
    // Answers are immediate again, so the hidden screen's single pass is complete when open()
    // returns.
    h.watcher.inline_ = true;
    h.app->setWindowVisible(false);
    auto hidden = h.open();
    EXPECT_EQ(hidden->passes(), 1);
    EXPECT_TRUE(h.model.scheduled.empty());
}

// Uses the watcher's real source instead of the fake, since the point is which thread waits.
// Destroying the screen must return while a read is still blocked, and the watcher must then be
// released once that read ends.
TEST(AgentsScreen, LeavingDuringALongFirstReadDoesNotWaitForIt)
{
    Harness h;
    testing::TemporaryFolder home;
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, left = false, leftBeforeTheReadEnded = false;
    std::weak_ptr<void> watcher;
    auto screen = std::make_unique<AgentsScreen>(*h.app, [&] {
        AgentWatcher::Environment environment;
        // An empty temporary home keeps the watcher away from the agent logs of whoever runs the
        // tests.
        environment.home = home.path();
        AgentsScreen::Source source =
            AgentsScreen::Source::watcher(std::make_unique<AgentWatcher>(environment));
        // A weak reference sees when the last owner lets go of the watcher without keeping it
        // alive.
        watcher = source.keep;
        // The first read of a day of logs: it ends when the person has left, or after ten seconds.
        source.refresh = [&](const Snapshot&) {
            std::unique_lock held(lock);
            entered = true;
            changed.notify_all();
            // The ten-second limit turns a failure into a result instead of a hang: if destroying
            // the screen waited for this read, the wait would time out with left still false.
            changed.wait_for(held, std::chrono::seconds(10), [&] { return left; });
            leftBeforeTheReadEnded = left;
            return AgentWatcher::Result{};
        };
        return source;
    });
    {
        std::unique_lock held(lock);
        // The screen may go only once the read has begun, otherwise there would be nothing to
        // leave in the middle of.
        ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(10), [&] { return entered; }));
    }
    screen.reset();
    {
        // Set only after reset() has returned, so a read that sees it proves the screen did not
        // wait.
        std::lock_guard held(lock);
        left = true;
    }
    changed.notify_all();
    // The watcher ends on its own thread once the read is over.
    for (int i = 0; i < 1000 && !watcher.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The poll above allows up to ten seconds. It also keeps the locals that the read refers to
    // alive until the watcher has finished with them.
    EXPECT_TRUE(watcher.expired());
    std::lock_guard held(lock);
    EXPECT_TRUE(leftBeforeTheReadEnded);
}

// Looks agents up in catalogs built from small desktop files. An agent without a matching entry
// gets an empty value and never another agent's app.
TEST(AgentIcon, DesktopAppsByIdElseTheTerminalSymbol)
{
    auto catalogWith = [](const std::vector<std::string>& ids) {
        // This folder's object ends with the lambda, so the lookups below work from what load()
        // returned.
        testing::TemporaryFolder root;
        for (const std::string& id : ids)
            root.write("usr/share/applications/" + id + ".desktop",
                       "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=/opt/" + id + "/" + id + "\n");
        DesktopAppCatalog::Options options;
        options.root = root.path();
        options.dataFolders = {"/usr/share"};
        return DesktopAppCatalog::load(options);
    };
    AgentIcon::Apps none = AgentIcon::appsIn(catalogWith({}));
    EXPECT_FALSE(none.at(AgentKind::claudeCode));
    EXPECT_FALSE(none.at(AgentKind::codex));

    AgentIcon::Apps chat = AgentIcon::appsIn(catalogWith({"chatgpt"}));
    ASSERT_TRUE(chat.at(AgentKind::codex));
    EXPECT_NE(chat.at(AgentKind::codex)->find("chatgpt"), std::string::npos);
    EXPECT_FALSE(chat.at(AgentKind::claudeCode));

    // All three entries are present, so this settles the order of preference for Codex as well as
    // the match for Claude Code.
    AgentIcon::Apps both = AgentIcon::appsIn(catalogWith({"chatgpt", "com.openai.codex", "claude-desktop"}));
    EXPECT_NE(both.at(AgentKind::codex)->find("codex"), std::string::npos) << "the Codex app before ChatGPT";
    EXPECT_NE(both.at(AgentKind::claudeCode)->find("claude-desktop"), std::string::npos);

    AgentIcon icon(AgentKind::codex, 26);
    EXPECT_EQ(icon.size(), QSize(26, 26));
}

} // namespace
} // namespace quorvel
