/*
 * Drives the Ask screen through its real widgets, from typed question to finished answer, with a
 * fake engine, queued background work and recorded timers in place of everything slow. A question
 * enters the chat held by the host, its work waits in a queue, and answer() drains that queue
 * together with the main thread's, so a test can look at the rows before and after. The host is
 * installed before a screen is built, and it outlives the screen: screens made one after another
 * over the same model show the same conversation.
 */
#include "QuorvelApp/Screens/Ask/AskScreen.hpp"
#include "Support/TestPaths.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Ask/AskChartCard.hpp"
#include "QuorvelApp/Screens/Ask/AskChatHost.hpp"
#include "QuorvelApp/Screens/Ask/AskComposer.hpp"
#include "QuorvelApp/Screens/Ask/AskMessageRow.hpp"
#include "QuorvelApp/Screens/Ask/SelectableText.hpp"
#include "QuorvelApp/Screens/Ask/SourceChip.hpp"
#include "QuorvelApp/Screens/Ask/ThinkingIndicator.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace quorvel {
namespace {

// A file that can't be read or parsed gives an empty object, so the problem shows up in the
// expectations of the test and not here.
json::Value stateFile(const char* name)
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name);
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

// Searches the whole tree below parent and tests each widget with dynamic_cast, so Widget needs no
// meta-object of its own. isVisibleTo() asks whether the widget would show if parent did; the
// tests don't show the screen, so isVisible() would be false for everything.
template <class Widget> std::vector<Widget*> all(const QWidget& parent)
{
    std::vector<Widget*> found;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isVisibleTo(&parent))
            found.push_back(widget);
    return found;
}

// Reports itself available even while rewording is unset; reword() then returns nothing. The rig
// shares this object with the chat, so a test can still set rewording after the host is installed.
class Rewriter final : public AnswerRewriter {
public:
    std::optional<std::string> rewording;
    bool isAvailable() const override { return true; }
    std::optional<std::string> reword(const std::string&, const std::string&) override { return rewording; }
};

// An Ask screen over a fixture model whose conversation answers from a fake engine. Background work waits
// until `answer()`; the rewording's time limit never runs out by itself.
struct ScreenRig {
    // Declared before fixture because fixture is constructed from its path; members are also
    // destroyed in reverse, so the folder goes after the model that uses it.
    testing::TemporaryFolder folder;
    AppModelFixture fixture;
    std::deque<std::function<void()>> background;
    // The requested delay is dropped and answer() doesn't run these, so a timer fires only when a
    // test calls it.
    std::vector<std::function<void()>> timers;
    std::shared_ptr<Rewriter> rewriter = std::make_shared<Rewriter>();
    std::vector<std::string> asked;
    // The engine reads this when its work runs, not when the question is asked, so a test may
    // change it until it calls answer().
    AskAnswer reply;
    AskChatHost* host = nullptr;

    explicit ScreenRig(std::vector<std::string> arguments = {})
        : fixture(stateFile("calm.json"), folder.path())
    {
        fixture.settings().setLaunchArguments(arguments);
        reply.badge = AskAnswer::Badge::saveFirst;
        reply.text = "Firefox is using 12% of your computer.";
        reply.sources = {AskSource{AskSource::History{1, 2}, "History", std::nullopt},
                         AskSource{AskSource::Now{}, "Right now", std::nullopt}};
        AskChat::Services services;
        services.main = &fixture.main();
        // These callbacks capture the rig's own address, so a rig must stay where it was built and
        // must not be copied or moved.
        services.background = [this](std::function<void()> work) { background.push_back(std::move(work)); };
        services.after = [this](double, std::function<void()> work) { timers.push_back(std::move(work)); };
        services.rewriter = rewriter;
        services.engine = [this](const AskChat::Inputs& inputs, double, const std::string& question) {
            EXPECT_TRUE(inputs.snapshot);
            asked.push_back(question);
            return reply;
        };
        host = &AskChatHost::install(fixture.model(), std::move(services));
    }

    AskChat& chat() { return host->chat(); }

    // The engine's work and the main thread's, until the answer is in place.
    void answer()
    {
        // Background work may post to the main thread and main-thread work may queue more in the
        // background, so the outer loop repeats until both are empty.
        while (!background.empty() || fixture.main().pendingCount() > 0) {
            while (!background.empty()) {
                // Taken out of the queue before it runs, since the work may itself add to the
                // queue.
                auto work = std::move(background.front());
                background.pop_front();
                work();
            }
            fixture.main().runPending();
        }
        QCoreApplication::processEvents();
        // processEvents() by itself doesn't carry out deleteLater() here, so it is forced;
        // otherwise a replaced widget could still be a child of its row and be found by all().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Typing adds to what the field holds; Return is a real key press.
void type(QLineEdit* field, const QString& text)
{
    // setText() emits textChanged() but not textEdited(), so a listener on the latter alone would
    // miss this typing.
    field->setText(field->text() + text);
}

void pressReturn(QLineEdit* field)
{
    // Sent straight to the field and handled before sendEvent() returns, so neither focus nor a
    // shown window is needed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

// Matches the exact button text and returns null if no such suggestion is offered, so check the
// result before clicking.
QAbstractButton* suggestion(const AskScreen& screen, const QString& text)
{
    for (QAbstractButton* button : screen.composer()->suggestionButtons())
        if (button->text() == text)
            return button;
    return nullptr;
}

TEST(AskScreen, TheWelcomeGivesWayToQuestionsAndComesBackWithNewChat)
{
    ScreenRig rig;
    AskScreen screen(rig.fixture.model());
    EXPECT_TRUE(screen.welcome()->isVisibleTo(&screen));
    EXPECT_TRUE(screen.rows().empty());
    // The fixture's laptop has a battery: its question is offered, and no process of another system is.
    std::vector<std::string> offered;
    for (const QAbstractButton* button : screen.composer()->suggestionButtons())
        offered.push_back(button->text().toStdString());
    EXPECT_GE(offered.size(), 3u);
    EXPECT_EQ(offered.front(), "Do I need more RAM?");
    EXPECT_TRUE(std::count(offered.begin(), offered.end(), "What's using my battery?"));
    EXPECT_FALSE(std::count(offered.begin(), offered.end(), "What is kernel_task?"));

    QLineEdit* field = screen.composer()->field();
    // The spaces around the question are there to be trimmed: the engine receives it without them.
    type(field, "  Is my memory enough? ");
    pressReturn(field);
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(screen.welcome()->isVisibleTo(&screen));
    // One row for the question and one for the answer still being worked out.
    ASSERT_EQ(screen.rows().size(), 2u);
    EXPECT_FALSE(all<ThinkingIndicator>(*screen.rows()[1]).empty());

    // New Chat does nothing while the answer is worked out, and the draft stays.
    type(field, "draft");
    screen.newChatButton()->click();
    EXPECT_EQ(screen.rows().size(), 2u);

    // Kept from before the answer, to tell an updated row from a new one put in its place.
    AskMessageRow* thinkingRow = screen.rows()[1];
    rig.answer();
    ASSERT_EQ(screen.rows().size(), 2u);
    EXPECT_EQ(screen.rows()[1], thinkingRow); // the same row, now the answer
    EXPECT_TRUE(all<ThinkingIndicator>(*thinkingRow).empty());
    EXPECT_EQ(rig.asked, std::vector<std::string>{"Is my memory enough?"});

    screen.newChatButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_TRUE(screen.welcome()->isVisibleTo(&screen));
    EXPECT_EQ(field->text(), "draft");
}

TEST(AskScreen, SendAndSuggestionsFollowTheDraftAndTheBusyConversation)
{
    ScreenRig rig;
    AskScreen screen(rig.fixture.model());
    AskComposer& composer = *screen.composer();
    QAbstractButton* send = composer.sendButton();

    // Blank text can't be sent, yet Return still clears it and leaves the conversation empty.
    type(composer.field(), "   ");
    EXPECT_FALSE(send->isEnabled());
    pressReturn(composer.field());
    EXPECT_EQ(composer.field()->text(), "");
    EXPECT_TRUE(rig.chat().messages().empty());

    // A suggestion asks exactly its question and empties whatever was typed.
    type(composer.field(), "half a thought");
    // This pointer is used again after the answer, so the test relies on the composer keeping its
    // buttons instead of rebuilding them.
    QAbstractButton* memory = suggestion(screen, "Do I need more RAM?");
    ASSERT_NE(memory, nullptr);
    memory->click();
    EXPECT_EQ(composer.field()->text(), "");
    EXPECT_TRUE(rig.chat().isBusy());

    // Busy: suggestions and send are disabled; Return still empties the field and asks nothing.
    for (QAbstractButton* button : composer.suggestionButtons())
        EXPECT_FALSE(button->isEnabled());
    type(composer.field(), "Why is my computer slow?");
    EXPECT_FALSE(send->isEnabled());
    pressReturn(composer.field());
    EXPECT_EQ(composer.field()->text(), "");
    // Still the first question and its pending answer; the second question added nothing.
    EXPECT_EQ(rig.chat().messages().size(), 2u);

    rig.answer();
    EXPECT_EQ(rig.asked, std::vector<std::string>{"Do I need more RAM?"});
    EXPECT_TRUE(memory->isEnabled());
    type(composer.field(), "Why is my computer slow?");
    EXPECT_TRUE(send->isEnabled());
    send->click();
    rig.answer();
    EXPECT_EQ(rig.asked.back(), "Why is my computer slow?");
    EXPECT_EQ(screen.rows().size(), 4u);
}

TEST(AskScreen, AnAnswerShowsItsRewordingWithTheEnginesBadgeChartAndSources)
{
    ScreenRig rig;
    rig.rewriter->rewording = "Right now Firefox is using 12% of your computer.";
    // No points and a one-second highlight in a chart of 3600 seconds: the card must still appear,
    // with its empty text and the scale's value for no points, 1.15.
    rig.reply.chart = AskChart{"CPU today", "Peak 40%", {}, 1000, 4600, AskChart::Range{1000, 1001}};
    AskScreen screen(rig.fixture.model());
    rig.host->ask("What is Firefox doing?");
    rig.answer();
    // Lets the recorded time limits run out after the rewording has arrived; the second answer()
    // handles whatever they queue, and the rewording must still be shown.
    for (auto& fire : rig.timers)
        fire();
    rig.answer();

    ASSERT_EQ(screen.rows().size(), 2u);
    AskMessageRow& row = *screen.rows()[1];
    std::vector<SelectableText*> texts = all<SelectableText>(row);
    // Exactly one text, so the rewording replaces the engine's own wording and isn't added below
    // it.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->shownText(), "Right now Firefox is using 12% of your computer.");
    EXPECT_EQ(all<StatusWord>(row).size(), 1u);

    std::vector<AskChartCard*> charts = all<AskChartCard>(row);
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_TRUE(charts[0]->seriesChart()->showsEmptyText());
    EXPECT_DOUBLE_EQ(charts[0]->seriesChart()->content().top, 1.15);
    EXPECT_EQ(charts[0]->accessibleName(), "CPU today, Peak 40%");

    // Chips lead to their screens and do nothing else.
    std::vector<SourceChip*> chips = all<SourceChip>(row);
    // Chips keep the order of reply.sources, so the first is History and the second is Right now.
    ASSERT_EQ(chips.size(), 2u);
    chips[0]->click();
    EXPECT_EQ(rig.fixture.model().screen(), Screen::history);
    chips[1]->click();
    EXPECT_EQ(rig.fixture.model().screen(), Screen::overview);
}

TEST(AskScreen, TheConversationOutlivesTheScreen)
{
    ScreenRig rig;
    {
        AskScreen screen(rig.fixture.model());
        // Leaving this scope destroys the screen while the engine's work is still queued, so
        // nothing in that work may depend on the screen.
        rig.host->ask("Is my memory enough?");
    }
    // The answer lands while no screen is shown; the next screen shows it.
    rig.answer();
    AskScreen again(rig.fixture.model());
    ASSERT_EQ(again.rows().size(), 2u);
    EXPECT_FALSE(again.welcome()->isVisibleTo(&again));
    EXPECT_EQ(&AskChatHost::of(rig.fixture.model()), rig.host);
}

TEST(AskScreen, LaunchQuestionsAreAskedInTurnOnlyIntoAnEmptyConversation)
{
    // The empty pieces are dropped, which leaves A and B.
    ScreenRig rig({"-qv.ask", "A||B|"});
    AskScreen screen(rig.fixture.model());
    // The first is asked at once: the model has data and the conversation is idle.
    EXPECT_EQ(rig.chat().messages().size(), 2u);
    EXPECT_FALSE(rig.host->askNextLaunchQuestion()); // B waits for A's answer
    rig.answer();
    // The next look asks B (the 0.3-second timer may already have looked, on a slow machine).
    if (rig.host->askingAtLaunch()) {
        EXPECT_TRUE(rig.host->askNextLaunchQuestion());
    }
    rig.answer();
    EXPECT_FALSE(rig.host->askingAtLaunch());
    EXPECT_EQ(rig.asked, (std::vector<std::string>{"A", "B"}));

    // Showing the screen again with messages there asks nothing.
    AskScreen again(rig.fixture.model());
    EXPECT_FALSE(rig.host->askingAtLaunch());
    // Two questions with an answer each; a repeat of A and B would make this larger.
    EXPECT_EQ(rig.chat().messages().size(), 4u);

    // After New Chat the next showing asks them again.
    ASSERT_TRUE(rig.chat().startOver());
    AskScreen third(rig.fixture.model());
    // A and its pending answer; B waits again.
    EXPECT_EQ(rig.chat().messages().size(), 2u);
    EXPECT_TRUE(rig.host->askingAtLaunch());
}

TEST(AskScreen, LaunchQuestionsWaitForData)
{
    json::Value state = stateFile("calm.json");
    // The only change from the calm state, so the waiting below comes from this flag. ScreenRig
    // loads that state unchanged, so this test sets up its own fixture and services.
    state["flags"]["hasData"] = false;
    testing::TemporaryFolder folder;
    AppModelFixture model(state, folder.path());
    model.settings().setLaunchArguments({"-qv.ask", "What is systemd-journald?"});
    AskChat::Services services;
    services.main = &model.main();
    // Drops the work instead of queueing it, since no question should get as far as the engine.
    services.background = [](std::function<void()>) {};
    services.after = [](double, std::function<void()>) {};
    services.engine = [](const AskChat::Inputs&, double, const std::string&) { return AskAnswer{}; };
    AskChatHost& host = AskChatHost::install(model.model(), std::move(services));

    AskScreen screen(model.model());
    EXPECT_TRUE(host.chat().messages().empty());
    // The question stays pending rather than being discarded, though asking for the next one does
    // nothing yet.
    EXPECT_TRUE(host.askingAtLaunch());
    EXPECT_FALSE(host.askNextLaunchQuestion());
}

} // namespace
} // namespace quorvel
