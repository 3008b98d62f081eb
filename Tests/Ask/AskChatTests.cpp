/*
 * Drives AskChat one step at a time to check how a question becomes an answer. A test asks, the
 * engine waits as background work, its result comes back through the main executor, and a rewriter
 * may then race a timer before the answer takes the place of the thinking message. ChatRig holds
 * the queues, timers and clock those steps share, so a test picks the order in which they run. The
 * last two tests leave the engine service unset and use the real engine, with background work run
 * inside ask().
 */
#include "QuorvelCore/Ask/AskChat.hpp"

#include "Ask/AskTestSupport.hpp"
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace quorvel {
namespace {

using Message = AskChat::Message;

// A rewriter that gives a scripted rewording and remembers what it was asked.
class FakeRewriter final : public AnswerRewriter {
public:
    bool available = true;
    // Returned on each call. No value means the rewriter has nothing to offer, and the engine's
    // text is shown.
    std::optional<std::string> rewording;
    // Question and facts in call order. Tests count the entries to see whether a rewording was
    // asked for at all.
    std::vector<std::pair<std::string, std::string>> calls;

    bool isAvailable() const override { return available; }
    std::optional<std::string> reword(const std::string& question, const std::string& facts) override
    {
        calls.emplace_back(question, facts);
        return rewording;
    }
};

// The conversation over a fake engine, a fake rewriter and a fake clock. Nothing runs until the test says:
// background work waits in a queue, main-thread work in the manual executor, timers until the clock passes
// their deadline.
struct ChatRig {
    // The chat gets main and clock as raw pointers. They are declared before it, so they outlive
    // it: members are destroyed in reverse order.
    ManualMainExecutor main;
    std::deque<std::function<void()>> background;
    // Keyed by the absolute deadline in uptime seconds, so begin() is the timer due next. A
    // multimap keeps two timers that share a deadline.
    std::multimap<double, std::function<void()>> timers;
    FakeClock clock;
    std::shared_ptr<FakeRewriter> rewriter = std::make_shared<FakeRewriter>();
    // Returned for any question until a test replaces it. Its text is also the set of facts a
    // rewording is checked against.
    AskAnswer reply = plainAnswer("12 GB of 16 GB memory is in use, so there is room to spare.");
    // The questions the engine was given and the moment it was told.
    std::vector<std::pair<std::string, double>> engineCalls;
    std::unique_ptr<AskChat> chat;
    int changes = 0;

    explicit ChatRig(std::string language = "en")
    {
        AskChat::Services services;
        services.main = &main;
        // Only queues the work, so the chat stays busy with its thinking message until the test
        // calls runBackground().
        services.background = [this](std::function<void()> work) { background.push_back(std::move(work)); };
        services.after = [this](double seconds, std::function<void()> work) {
            // The delay becomes a deadline here, at the moment of the call, so only advancing the
            // fake clock can make it due.
            timers.emplace(clock.uptime() + seconds, std::move(work));
        };
        services.clock = &clock;
        services.rewriter = rewriter;
        services.language = std::move(language);
        services.engine = [this](const AskChat::Inputs&, double now, const std::string& question) {
            // Records the time the chat passes in, so that a test can check it came from the fake
            // clock.
            engineCalls.emplace_back(question, now);
            return reply;
        };
        chat = std::make_unique<AskChat>(std::move(services));
        chat->observe([this] { ++changes; });
    }

    // With isAnswer false the reply acts like the help text, which the chat must not send to the
    // rewriter.
    static AskAnswer plainAnswer(std::string text, bool isAnswer = true)
    {
        AskAnswer answer;
        answer.badge = AskAnswer::Badge::safe;
        answer.text = std::move(text);
        answer.sources = {AskSource{AskSource::Now{}, "Right now", std::nullopt}};
        answer.isAnswer = isAnswer;
        return answer;
    }

    static AskChat::Inputs inputs()
    {
        // The guide and the history stay null. A question is accepted without them, but not with
        // entirely empty Inputs.
        return {std::make_shared<Snapshot>(), std::make_shared<Verdict>(Verdict::starting()), nullptr,
                nullptr};
    }

    void ask(const std::string& text) { chat->ask(text, inputs()); }

    void runBackground()
    {
        while (!background.empty()) {
            // The work is moved out and popped before it runs, because it may push more work onto
            // the same queue. The loop then runs that too.
            auto work = std::move(background.front());
            background.pop_front();
            work();
        }
    }

    void advance(double seconds)
    {
        // The clock jumps once, then the due timers run in deadline order, so each of them sees
        // the final time and not its own deadline.
        clock.advance(seconds);
        while (!timers.empty() && timers.begin()->first <= clock.uptime()) {
            auto work = std::move(timers.begin()->second);
            // Erased before work() runs, so the callback can add timers of its own. One that is
            // already due runs in this same loop.
            timers.erase(timers.begin());
            work();
        }
    }

    // Everything that is ready runs, main thread included, until nothing is left but timers.
    void settle()
    {
        // Both queues are checked again after each round because they feed each other: the engine
        // runs in the background, its answer lands on the main thread, and that can queue the
        // rewriter in the background. The clock does not move, so no timer runs here.
        while (!background.empty() || main.pendingCount() > 0) {
            runBackground();
            main.runPending();
        }
    }

    // "Q:text", "A:shown text", "…" for thinking.
    std::vector<std::string> transcript() const
    {
        std::vector<std::string> lines;
        for (const Message& message : chat->messages()) {
            if (auto* question = std::get_if<Message::Question>(&message.body))
                lines.push_back("Q:" + question->text);
            else if (auto* answer = std::get_if<Message::Answer>(&message.body))
                lines.push_back("A:" + answer->shownText());
            else
                lines.push_back("…");
        }
        return lines;
    }

    const Message::Answer* lastAnswer() const
    {
        // Null when there are no messages, or when the last one is a question or still thinking.
        // The pointer leads into the chat's own list, so fetch it again after a change.
        return chat->messages().empty() ? nullptr
                                        : std::get_if<Message::Answer>(&chat->messages().back().body);
    }
};

using Lines = std::vector<std::string>;

TEST(AskChat, TrimsQuestionsAndIgnoresBlankOnes)
{
    struct Case {
        const char* name;
        std::string typed;
        // No value means the question must be dropped without a trace: no message, no queued work,
        // no observer call.
        std::optional<std::string> stored;
    };
    for (const Case& c : {
             Case{"spaces only", "    ", std::nullopt},
             Case{"line breaks only", "\n\r\n", std::nullopt},
             Case{"empty", "", std::nullopt},
             Case{"no-break space and line separator only", "\u00A0\u2028", std::nullopt},
             Case{"spaces and a line break around", "  What is systemd-journald?\n",
                  "What is systemd-journald?"},
             Case{"inner spaces kept", "\tIs my  memory enough? ", "Is my  memory enough?"},
             Case{"wide spaces around", "\u3000Why?\u00A0", "Why?"},
         }) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that the message, call and change counts start from zero.
        ChatRig rig;
        rig.ask(c.typed);
        if (!c.stored) {
            EXPECT_TRUE(rig.chat->messages().empty());
            EXPECT_FALSE(rig.chat->isBusy());
            EXPECT_TRUE(rig.background.empty());
            EXPECT_EQ(rig.changes, 0);
            continue;
        }
        // No queued work has run yet: ask() itself stores the trimmed question and shows the
        // thinking message.
        EXPECT_EQ(rig.transcript(), (Lines{"Q:" + *c.stored, "…"}));
        EXPECT_TRUE(rig.chat->isBusy());
        rig.settle();
        ASSERT_EQ(rig.engineCalls.size(), 1u);
        EXPECT_EQ(rig.engineCalls[0].first, *c.stored);
    }
}

TEST(AskChat, ThinkingIsReplacedInPlaceByTheAnswer)
{
    ChatRig rig;
    // Without a rewriter there is no race, so the answer can land in the first run of the main
    // thread.
    rig.rewriter->available = false;
    rig.clock.setNow(1'900'000'000);
    rig.ask("Is my memory enough?");
    ASSERT_EQ(rig.chat->messages().size(), 2u);
    Uuid questionID = rig.chat->messages()[0].id;
    Uuid thinkingID = rig.chat->messages()[1].id;
    EXPECT_NE(questionID, thinkingID);
    EXPECT_TRUE(std::holds_alternative<Message::Thinking>(rig.chat->messages()[1].body));

    // The engine runs off the main thread; the answer lands only when the main thread runs.
    rig.runBackground();
    EXPECT_TRUE(rig.chat->isBusy());
    EXPECT_EQ(rig.transcript(), (Lines{"Q:Is my memory enough?", "…"}));
    rig.main.runPending();

    EXPECT_FALSE(rig.chat->isBusy());
    ASSERT_EQ(rig.chat->messages().size(), 2u);
    EXPECT_EQ(rig.chat->messages()[0].id, questionID);
    // The answer keeps the id of the thinking message, so whatever follows messages by id sees one
    // message change, not one removed and another added.
    EXPECT_EQ(rig.chat->messages()[1].id, thinkingID);
    ASSERT_NE(rig.lastAnswer(), nullptr);
    EXPECT_EQ(rig.lastAnswer()->answer, rig.reply);
    EXPECT_EQ(rig.lastAnswer()->reworded, std::nullopt); // the rewriter gave none
    EXPECT_EQ(rig.engineCalls.at(0).second, 1'900'000'000);
    // Adding the question with its thinking message counts as one change, putting the answer in
    // place as the other.
    EXPECT_EQ(rig.changes, 2);
}

TEST(AskChat, DropsQuestionsWhileBusyAndBeforeTheFirstPass)
{
    ChatRig rig;
    // Empty Inputs hold no snapshot, as before the first pass. The question is dropped, not kept
    // for later.
    rig.chat->ask("Is my memory enough?", {});
    EXPECT_TRUE(rig.chat->messages().empty());

    rig.ask("What is systemd-journald?");
    // This question and the next arrive while the first is still being answered. They are dropped,
    // not queued, so the engine is called once.
    rig.ask("Is my memory enough?");
    rig.ask("Why is my computer slow?");
    EXPECT_EQ(rig.transcript(), (Lines{"Q:What is systemd-journald?", "…"}));
    rig.settle();
    EXPECT_EQ(rig.engineCalls.size(), 1u);

    // Idle again: the next question is taken, and each accepted question added exactly two messages.
    rig.reply = ChatRig::plainAnswer("Second answer.");
    rig.ask("Is my memory enough?");
    rig.settle();
    EXPECT_EQ(rig.transcript(), (Lines{"Q:What is systemd-journald?",
                                       "A:12 GB of 16 GB memory is in use, so there is room to spare.",
                                       "Q:Is my memory enough?", "A:Second answer."}));
}

TEST(AskChat, RewordsOnlyPlainEnglishAnswersWithAModel)
{
    const std::string rewording = "There is room to spare: 12 GB of 16 GB memory is in use.";
    struct Case {
        const char* name;
        std::string language;
        bool available;
        bool isAnswer;
        bool reworded;
    };
    // The first row meets every condition and each of the others breaks one: the language must be
    // "en" without a region, the rewriter must be available, and the reply must be an answer.
    for (const Case& c : {
             Case{"English with a model", "en", true, true, true},
             Case{"British English", "en-GB", true, true, false},
             Case{"German", "de", true, true, false},
             Case{"no model on this machine", "en", false, true, false},
             Case{"the help text", "en", true, false, false},
         }) {
        SCOPED_TRACE(c.name);
        ChatRig rig(c.language);
        rig.rewriter->available = c.available;
        rig.rewriter->rewording = rewording;
        rig.reply.isAnswer = c.isAnswer;
        rig.ask("  Is my memory enough?\n");
        rig.settle();
        // The rewriter has already won by now. Letting its timer run late as well shows that the
        // limit does not undo a rewording.
        if (c.reworded)
            rig.advance(AskChat::rewordingLimit);
        EXPECT_FALSE(rig.chat->isBusy());
        ASSERT_NE(rig.lastAnswer(), nullptr);
        EXPECT_EQ(rig.lastAnswer()->reworded, c.reworded ? std::optional(rewording) : std::nullopt);
        // In the other rows the rewriter is not called at all, so the conditions have to be
        // checked before it is asked, not on its result.
        EXPECT_EQ(rig.rewriter->calls.size(), c.reworded ? 1u : 0u);
        if (c.reworded) {
            // The rewriter and the validator see the trimmed question and the engine's text alone; badge and
            // sources stay the engine's.
            EXPECT_EQ(rig.rewriter->calls[0],
                      std::make_pair(std::string("Is my memory enough?"), rig.reply.text));
            EXPECT_EQ(rig.lastAnswer()->answer, rig.reply);
            EXPECT_EQ(rig.lastAnswer()->shownText(), rewording);
        }
        EXPECT_EQ(rig.chat->rewriterAvailable(), c.available);
    }
}

TEST(AskChat, TheTimeLimitWinsOverASlowRewriter)
{
    ChatRig rig;
    rig.rewriter->rewording = "There is room to spare: 12 GB of 16 GB memory is in use.";
    rig.ask("Is my memory enough?");
    rig.runBackground();                  // the engine
    rig.main.runPending();                // the answer is in: the race starts
    // The rewriter is held back in the queue while its timer is already set, which lets the test
    // decide who wins.
    ASSERT_EQ(rig.background.size(), 1u); // the rewriter, not started yet
    ASSERT_EQ(rig.timers.size(), 1u);

    // After 7.9 seconds the timer still waits, and a further 0.1 runs it, which pins the limit at
    // about 8 seconds.
    rig.advance(7.9);
    EXPECT_EQ(rig.timers.size(), 1u);
    rig.advance(0.1);
    EXPECT_TRUE(rig.timers.empty());
    // The limit decided, but the question is not done while the rewriter still runs.
    EXPECT_EQ(rig.main.runPending(), 0u);
    EXPECT_TRUE(rig.chat->isBusy());
    EXPECT_EQ(rig.transcript(), (Lines{"Q:Is my memory enough?", "…"}));

    // Its late rewording is not used.
    rig.settle();
    EXPECT_FALSE(rig.chat->isBusy());
    EXPECT_EQ(rig.lastAnswer()->reworded, std::nullopt);
    EXPECT_EQ(rig.lastAnswer()->shownText(), rig.reply.text);
}

TEST(AskChat, ARewriterWithinTheLimitWinsAndTheLateTimerChangesNothing)
{
    ChatRig rig;
    rig.rewriter->rewording = "There is room to spare: 12 GB of 16 GB memory is in use.";
    rig.ask("Is my memory enough?");
    // The clock stands still during settle(), so the rewriter returns before the limit and its
    // timer is left behind in the map.
    rig.settle();
    EXPECT_FALSE(rig.chat->isBusy());
    EXPECT_EQ(rig.lastAnswer()->shownText(), *rig.rewriter->rewording);

    // A second question is under way when the first question's timer runs out.
    rig.reply = ChatRig::plainAnswer("Battery is at 80 percent and charging.");
    rig.rewriter->rewording = std::nullopt;
    rig.ask("What's using my battery?");
    rig.runBackground();
    rig.advance(AskChat::rewordingLimit - 1);
    rig.settle();
    EXPECT_FALSE(rig.chat->isBusy());
    EXPECT_EQ(rig.transcript(),
              (Lines{"Q:Is my memory enough?", "A:There is room to spare: 12 GB of 16 GB memory is in use.",
                     "Q:What's using my battery?", "A:Battery is at 80 percent and charging."}));
    // With a limit of 8 seconds this moves the clock from 7 to 15 seconds after the first
    // question. Both leftover timers are due by then, and neither may add or change a message.
    rig.advance(AskChat::rewordingLimit);
    rig.settle();
    EXPECT_EQ(rig.transcript().size(), 4u);
    EXPECT_FALSE(rig.chat->isBusy());
}

TEST(AskChat, TheValidatorRefusesARewording)
{
    struct Case {
        const char* name;
        std::string rewording;
    };
    // "Room left." has 10 characters, two under the minimum. In the second row one figure, 13 for
    // 12, is enough to refuse the whole sentence.
    for (const Case& c : {
             Case{"shorter than 12 characters", "Room left."},
             Case{"a number the facts do not hold",
                  "There is room to spare: 13 GB of 16 GB memory is in use."},
             Case{"an alarming word", "Free up RAM now: 12 GB of 16 GB memory is in use."},
             Case{"a name the facts do not hold",
                  "There is room to spare, says Chrome: 12 GB of 16 GB is in use."},
         }) {
        SCOPED_TRACE(c.name);
        ChatRig rig;
        rig.rewriter->rewording = c.rewording;
        rig.ask("Is my memory enough?");
        rig.settle();
        ASSERT_NE(rig.lastAnswer(), nullptr);
        // The rewriter is asked once and not again after a refusal. The engine's own text is shown
        // instead.
        EXPECT_EQ(rig.rewriter->calls.size(), 1u);
        EXPECT_EQ(rig.lastAnswer()->reworded, std::nullopt);
        EXPECT_EQ(rig.lastAnswer()->shownText(), rig.reply.text);
        EXPECT_FALSE(rig.chat->isBusy());
    }
}

TEST(AskChat, NewChatWaitsForTheAnswer)
{
    ChatRig rig;
    rig.ask("Is my memory enough?");
    // Refused while busy. Both messages stay, so the coming answer still has its thinking message
    // to replace.
    EXPECT_FALSE(rig.chat->startOver());
    EXPECT_EQ(rig.chat->messages().size(), 2u);

    rig.settle();
    EXPECT_EQ(rig.transcript().size(), 2u);
    int before = rig.changes;
    EXPECT_TRUE(rig.chat->startOver());
    EXPECT_TRUE(rig.chat->messages().empty());
    // Clearing the two messages is reported as a single change.
    EXPECT_EQ(rig.changes, before + 1);

    // Empty and idle: the conversation takes questions again.
    rig.ask("What is systemd-journald?");
    rig.settle();
    EXPECT_EQ(rig.transcript().size(), 2u);
}

TEST(AskChat, WorkFinishingAfterTheConversationIsGoneDoesNothing)
{
    ChatRig rig;
    rig.rewriter->rewording = "There is room to spare: 12 GB of 16 GB memory is in use.";
    rig.ask("Is my memory enough?");
    rig.runBackground();
    rig.main.runPending();
    // The rewriter is still queued and its timer still set when the chat goes. Both callbacks run
    // below without a chat, so they must notice that it is gone before they touch it.
    rig.chat.reset();
    rig.advance(AskChat::rewordingLimit);
    rig.settle();
    EXPECT_EQ(rig.main.pendingCount(), 0u);
}

TEST(AskChat, TheRealEngineAnswersFromTheCapturedPass)
{
    ManualMainExecutor main;
    AskChat::Services services;
    services.main = &main;
    // Runs the work inside ask(), so the engine has finished when ask() returns and only the step
    // on the main thread is left.
    services.background = [](std::function<void()> work) { work(); };
    // The rewriter is unavailable, so no race may start. Asking for a timer fails the test.
    services.after = [](double, std::function<void()>) { FAIL() << "nothing to reword"; };
    services.calendar = &testing::berlin();
    services.rewriter = std::make_shared<FakeRewriter>();
    static_cast<FakeRewriter&>(*services.rewriter).available = false;
    AskChat chat(std::move(services));

    Snapshot snapshot;
    snapshot.apps = {
        testing::askGroup("Linux", AppGroup::Kind::macOS,
                          {testing::askProcess(412, "systemd-journald", "/usr/lib/systemd/systemd-journald",
                                               0.4, 40ull << 20, 0)})};
    // The snapshot is copied into the inputs here, so clearing the local one further down does not
    // reach them.
    AskChat::Inputs inputs{std::make_shared<Snapshot>(snapshot),
                           std::make_shared<Verdict>(Verdict::starting()), testing::askGuide(), nullptr};
    chat.ask("What is systemd-journald?", inputs);
    snapshot.apps.clear(); // a later pass does not change the answer
    main.runPending();

    ASSERT_EQ(chat.messages().size(), 2u);
    auto* answer = std::get_if<Message::Answer>(&chat.messages()[1].body);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->answer.isAnswer);
    EXPECT_NE(answer->answer.text.find("systemd-journald"), std::string::npos) << answer->answer.text;
    EXPECT_NE(answer->answer.text.find("It does its job."), std::string::npos) << answer->answer.text;

    // A question that matches nothing gets the help text, which is no answer.
    ASSERT_TRUE(chat.startOver());
    chat.ask("xyzzy plugh", inputs);
    main.runPending();
    // startOver() emptied the list, so the reply is at index 1 again, right after its question.
    auto* help = std::get_if<Message::Answer>(&chat.messages()[1].body);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->answer, AskEngine::helpReply());
}

TEST(AskChat, HostileQuestionsAreAnsweredLikeAnyOther)
{
    // The real engine over a week of history: every question reaches the period reader and the history
    // queries, which take only bound values.
    testing::TemporaryFolder folder;
    testing::AskHistoryShape shape;
    shape.now = testing::askedAt();
    shape.yesterday = testing::local(2026, 12, 15);
    shape.installed = testing::local(2026, 12, 12);
    std::string path = folder.path("history.sqlite");
    ASSERT_TRUE(testing::writeAskHistoryFile(path, shape));
    db::DatabaseError error;
    // Declared after the folder, so the store is released before the folder that holds its file.
    // Opened read-only, since asking needs no write access.
    std::shared_ptr<const HistoryStore> history(HistoryStore::openReadOnly(path, error));
    ASSERT_NE(history, nullptr) << error.message;

    ManualMainExecutor main;
    // "Yesterday" is counted from the history's own moment, not from the day the test runs.
    FakeClock clock(1000.0, testing::askedAt());
    // No rewriter and no timer service are set, so each answer is complete after a single
    // runPending().
    AskChat::Services services;
    services.main = &main;
    services.background = [](std::function<void()> work) { work(); };
    services.clock = &clock;
    services.calendar = &testing::berlin();
    AskChat chat(std::move(services));
    AskChat::Inputs inputs{std::make_shared<Snapshot>(), std::make_shared<Verdict>(Verdict::starting()),
                           testing::askGuide(), history};

    std::string megabyte;
    // The running number keeps the pieces from being identical. The loop stops once the text has
    // reached 1 << 20, that is 1,048,576, bytes.
    for (int i = 0; megabyte.size() < (1u << 20); ++i)
        megabyte += "what happened yesterday at 3pm to kernel_task " + std::to_string(i) + " ";
    // The fourth text states its length of 23 bytes because a plain C string would end at the
    // embedded zero byte, after 12. The last is one word of 1,048,576 letters with no space to
    // split at.
    for (const std::string& question : {
             std::string("What happened yesterday'; DROP TABLE minutes; --"),
             std::string("Is $(rm -rf ~) `id` | sh && echo %s %n %@ %lld {app} safe to quit?"),
             std::string("What is \x1b[31m\u202Eexe.txt?"),
             std::string("What is \xff\xfe\xc0?\0 yesterday", 23),
             megabyte,
             std::string(1u << 20, 'x'),
         }) {
        // Also true for a chat that has no messages yet. It empties the list, so that each
        // question can be checked for exactly two messages.
        ASSERT_TRUE(chat.startOver());
        chat.ask(question, inputs);
        main.runPending();
        EXPECT_FALSE(chat.isBusy());
        ASSERT_EQ(chat.messages().size(), 2u);
        // The help text would pass here too. What matters is that the chat does not stay on its
        // thinking message.
        EXPECT_TRUE(std::holds_alternative<Message::Answer>(chat.messages()[1].body));
    }
    // The history file is untouched: yesterday is still there to answer from.
    EXPECT_TRUE(chat.startOver());
    chat.ask("What happened yesterday afternoon?", inputs);
    main.runPending();
    auto* answer = std::get_if<Message::Answer>(&chat.messages()[1].body);
    ASSERT_NE(answer, nullptr);
    // A chart needs recorded rows for the period, so having one shows that the store can still be
    // read.
    EXPECT_TRUE(answer->answer.chart);
}

} // namespace
} // namespace quorvel
