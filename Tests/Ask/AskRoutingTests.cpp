/*
 * Checks which answer a typed question leads to. Most tests ask the engine a question through
 * answer() and compare the result with what a more specific method, or another phrasing, gives on
 * the same engine, so they hold when an answer's wording changes. Questions that lead nowhere are
 * compared with fixed text, and the suggested questions are checked against small machine
 * snapshots.
 */
#include "AskTestSupport.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The fallback text, compared word for word. It has to be edited together with the engine's own.
const std::string help =
    "I can answer from this Mac's own data: what is slowing it down, what a process is and "
    "whether it's safe to quit, memory, battery, storage, and what happened earlier. Try one "
    "of the questions below.";

// Has one app and a memory reading but no battery, disk, network or history. The answers on those
// topics are therefore the ones for missing data, which is enough to tell the routes apart.
AskEngine engineWithSafari()
{
    Snapshot snapshot;
    snapshot.apps = {askGroup("Safari", AppGroup::Kind::app, {askProcess(30, "Safari")}, 40)};
    snapshot.system.memory.total = 16ull << 30;
    snapshot.system.memory.used = 8ull << 30;
    return askEngine(snapshot, nullptr, askVerdict(HealthState::allGood, "Your Mac is fine."));
}

} // namespace

TEST(AskRouting, TakesTheFirstStepThatAnswers)
{
    AskEngine engine = engineWithSafari();
    // Builds the expected answer from the time phrase alone, so the full question must be read as
    // the same period as its short form. The dereference needs a phrase that period() understands.
    auto period = [&](const char* question) {
        return engine.past(*AskEngine::period(question, engine.now(), berlin()), false);
    };
    struct Case {
        const char* question;
        AskAnswer expected;
    };
    // Several questions fit more than one step, and the expected value shows which wins: a named
    // app beats "slow", memory beats "yesterday", and the network beats "slow". A period is used
    // when no topic is named.
    const Case cases[] = {
        {"Is Safari slow?", engine.about(*engine.subject("Safari"))},
        {"What is this program doing?", engine.memory()},
        {"how was memory yesterday?", engine.memory()},
        {"Is the battery draining?", engine.battery()},
        {"How much disk space is left?", engine.storage()},
        {"is the wifi slow", engine.network()},
        {"How was it yesterday?", period("yesterday")},
        {"What happened at 3pm?", period("at 3pm")},
        {"What's wrong?", engine.rightNow()},
        {"Is my Mac ok?", engine.rightNow()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(engine.answer(c.question), c.expected);
    }
}

TEST(AskRouting, NamesProgramsItCannotFindAndOtherwiseHelps)
{
    AskEngine engine = engineWithSafari();
    struct Case {
        const char* question;
        std::string text;
    };
    // The upper-case question must give the name back in lower case. "syncd" is taken for a
    // program name, but "weird" and "bird", which also end in d, are treated as ordinary words and
    // get the help text, as do empty and blank questions.
    const Case cases[] = {
        {"what is foo_agent",
         "Nothing called foo_agent is running, and Quorvel's process guide has no entry for "
         "it, so I won't guess what it is."},
        {"What is FOO_AGENT?",
         "Nothing called foo_agent is running, and Quorvel's process guide has no entry for "
         "it, so I won't guess what it is."},
        {"stop syncd",
         "Nothing called syncd is running, and Quorvel's process guide has no entry for it, so I "
         "won't guess what it is."},
        {"what is weird", help},
        {"stop bird", help},
        {"", help},
        {"   ", help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        AskAnswer answer = engine.answer(c.question);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_FALSE(answer.isAnswer);
        EXPECT_TRUE(answer.sources.empty());
        // A badge would be advice about quitting, which can't be given for something that wasn't
        // found.
        EXPECT_FALSE(answer.badge);
    }
}

TEST(AskRouting, SuggestionsNameWhatThisMachineHas)
{
    auto guide = shippedGuide();
    ASSERT_FALSE(guide->entries().empty());
    Snapshot machine;
    // The busiest process is an app, and the busiest system one a kernel thread whose name is no question.
    machine.apps = {askGroup("Firefox", AppGroup::Kind::app, {askProcess(30, "firefox", "/usr/lib/firefox/firefox", 40)}),
                    askGroup("Linux", AppGroup::Kind::macOS,
                             {askProcess(2, "kworker/0:1", std::nullopt, 9),
                              askProcess(300, "systemd-journald", "/usr/lib/systemd/systemd-journald", 0.4),
                              askProcess(1, "systemd", "/usr/lib/systemd/systemd", 0.1)})};
    using Questions = std::vector<std::string>;
    // kworker/0:1 uses more processor than journald, 9 against 0.4, yet is passed over. Of the two
    // that remain, journald beats systemd at 0.1.
    EXPECT_EQ(AskEngine::suggestions(machine, *guide),
              (Questions{"Do I need more RAM?", "What is systemd-journald?", "Why is my Mac slow?"}));
    // A battery sample, even one with no values set, adds the battery question in second place and
    // leaves the others in order.
    machine.system.battery = BatterySample{};
    EXPECT_EQ(AskEngine::suggestions(machine, *guide),
              (Questions{"Do I need more RAM?", "What's using my battery?", "What is systemd-journald?",
                         "Why is my Mac slow?"}));
    // Before the first pass nothing is named.
    EXPECT_EQ(AskEngine::suggestions(Snapshot{}, *guide), (Questions{"Do I need more RAM?", "Why is my Mac slow?"}));
}

TEST(AskRouting, LinuxNamesForTheComputerAndItsSystemRouteAsTheMacOnesDo)
{
    // A Linux machine as the engine sees it: the system's row is called "Linux" and runs systemd.
    Snapshot snapshot;
    snapshot.apps = {askGroup("Safari", AppGroup::Kind::app, {askProcess(30, "Safari")}, 40),
                     askGroup("Linux", AppGroup::Kind::macOS, {askProcess(1, "systemd")}, 3)};
    snapshot.system.memory.total = 16ull << 30;
    snapshot.system.memory.used = 8ull << 30;
    AskEngine engine = askEngine(snapshot, nullptr, askVerdict(HealthState::allGood, "Your Mac is fine."));
    // Pairs one Mac phrasing with the Linux phrasings that must get an equal answer. The test
    // compares the two answers with each other and doesn't say what they contain.
    struct Case {
        const char* macQuestion;
        std::vector<const char*> linuxQuestions;
    };
    // The last row holds because both the system's name and "my computer" stand for the system
    // itself, not for an app or an unknown program.
    const Case cases[] = {
        {"Is my Mac slow?", {"Is my computer slow?", "Is my PC slow?", "Is my laptop slow?", "Is Linux slow?"}},
        {"Why is my Mac so hot?", {"Why is my laptop so hot?", "Why is my computer so hot?"}},
        {"Is macOS using all my memory?", {"Is Linux using all my memory?"}},
        {"What is macOS?", {"What is Linux?", "What is my computer?"}},
    };
    for (const Case& c : cases)
        for (const char* question : c.linuxQuestions) {
            SCOPED_TRACE(question);
            EXPECT_EQ(engine.answer(question), engine.answer(c.macQuestion));
        }
}
