/*
 * Checks how a question's words are matched to an open app, a running process or a guide entry,
 * and what the resulting card says. Most tests share the snapshot from machine(), whose names
 * overlap on purpose, and the small guide from askGuide(); subject() finds the match and about()
 * or answer() turns it into text, badge and source. Two tests load the shipped process guide
 * instead, because they depend on its real entries. Changing a number or name in machine() changes
 * expected sentences in several tests.
 */
#include "AskTestSupport.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = AppGroup::Kind;

namespace {

constexpr std::uint64_t GB = 1024ull * 1024 * 1024;

Snapshot machine()
{
    // Safari's processes add up to 1 GB plus half a GB, the 1.5 GB in its card. Its 4.2% is the
    // group's own share of the whole Mac and isn't computed from the 20 and 1 given per core.
    Snapshot snapshot;
    AppGroup safari = askGroup("Safari", Kind::app,
                               {askProcess(30, "Safari", "/Applications/Safari.app/Safari", 20, GB),
                                askProcess(31, "mysteryd", "/opt/mystery/mysteryd", 1, GB / 2, 0)},
                               4.2);
    // `safe` is what lets the card say Safari is safe to quit when no guide entry is attached to
    // the process. The editor leaves it unset and gets the advice to save work first.
    safari.mainPID = 30;
    safari.safe.kind = SafeToQuit::yes;
    // "Visual Studio Code", "Code" and "Go" test name matching: one name contains another, and one
    // is also an everyday word.
    AppGroup editor =
        askGroup("Visual Studio Code", Kind::app, {askProcess(10, "code", "/usr/share/code/code")});
    AppGroup code = askGroup("Code", Kind::app, {askProcess(20, "codium", "/usr/bin/codium")});
    AppGroup go = askGroup("Go", Kind::app, {askProcess(40, "gopls", "/usr/bin/gopls")});
    // kernel_task is in the list twice, so that a card has to add up processes of the same name:
    // 12 + 3 = 15% of a core and 1 + 1 = 2 GB.
    AppGroup system =
        askGroup("macOS", Kind::macOS,
                 {askProcess(1, "kernel_task", std::nullopt, 12, GB, 0),
                  askProcess(300, "systemd-journald", "/usr/lib/systemd/systemd-journald", 0.4, GB / 8, 0),
                  askProcess(301, "kernel_task", std::nullopt, 3, GB, 0)});
    AppGroup stray = askGroup("foo_agent", Kind::unknown, {askProcess(50, "foo_agent", "/tmp/foo_agent")});
    snapshot.apps = {safari, editor, code, go, system, stray};
    return snapshot;
}

// Calls subject() and about() without answer(), so a question that matches nothing shows up as
// "(none)" instead of being caught by a later routing step.
std::string textOf(const AskEngine& engine, const std::string& question)
{
    std::optional<AskEngine::Subject> subject = engine.subject(question);
    return subject ? engine.about(*subject).text : "(none)";
}

} // namespace

TEST(AskSubject, FindsAppsProcessesAndGuideNames)
{
    AskEngine engine = askEngine(machine());
    struct Case {
        const char* question;
        std::string text;
    };
    // The longer app name must win over "Code"; "codes" must not match it, since whole words
    // count; and "go" stays a plain word. journald's card puts the guide's label in brackets
    // because it differs from the process name, while kernel_task has the same text for both. The
    // helper entry isn't running and has no owning app, so its {app} placeholder stays unfilled.
    // mysteryd has no guide entry, and its card is built from the process and its group.
    const Case cases[] = {
        {"What is kernel_task?", "kernel_task is part of macOS. It does its job. Don't quit it. It stops. "
                                 "Leave it be. Right now it is using "
                                 "15% of one CPU core and 2.0 GB."},
        {"is visual studio code busy",
         "Visual Studio Code is an app you have open. Right now Visual Studio Code is using 0.0% of your Mac "
         "and "
         "0 KB in one process. Save your work in Visual Studio Code before you quit it."},
        {"codes everywhere", "(none)"},
        {"is go ok", "(none)"},
        {"is my Safari window ok",
         "Safari is an app you have open. Right now Safari is using 4.2% of your Mac and 1.5 GB across 2 "
         "processes. It's safe to quit."},
        {"What is systemd-journald?", "systemd-journald (System log) is part of Linux. It does its job. Don't "
                                      "quit it. It stops. Leave it be. "
                                      "Right now it is using 0.4% of one CPU core and 128 MB."},
        {"what is helper", "helper ({app} helper). It does its job. It stops. "
                           "Leave it be. It isn't running right now."},
        {"and mysteryd?",
         "We don't have a plain-English description of mysteryd yet, so here is what this Mac can prove. It "
         "belongs to Safari. Right now it is using 1.0% of one CPU core and 512 MB. Safe to quit? Not sure. "
         "Leave "
         "it running."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(textOf(engine, c.question), c.text);
    }
}

TEST(AskSubject, TheBundledGuidesCardSaysEachThingOnce)
{
    // A system service the system starts again: its name stands beside the guide's label, and that quitting
    // changes nothing is said once, in the guide's own words.
    auto guide = shippedGuide();
    // Calls the constructor directly because askEngine() always passes the small test guide.
    AskEngine engine(machine(), askVerdict(), guide, nullptr, askedAt(), berlin(), noTrust());
    const std::string text = engine.answer("What is systemd-journald?").text;
    EXPECT_TRUE(text.starts_with("systemd-journald (System log) is part of systemd. ")) << text;
    // The first and last positions are equal when the phrase doesn't occur twice. The text is
    // streamed into the check so that a failure shows the whole card.
    EXPECT_EQ(text.find("starts it again"), text.rfind("starts it again")) << text;
    EXPECT_EQ(text.find("Quitting it doesn't help"), std::string::npos) << text;
}

TEST(AskSubject, BadgesAndSources)
{
    AskEngine engine = askEngine(machine());
    AskAnswer kernel = engine.answer("What is kernel_task?");
    EXPECT_EQ(kernel.badge, AskAnswer::Badge::leaveRunning);
    ASSERT_EQ(kernel.sources.size(), 1u);
    // The label is built from what the entry belongs to, here macOS, while the source itself
    // carries the entry's id.
    EXPECT_EQ(kernel.sources[0],
              (AskSource{AskSource::Guide{"kernel_task"}, "macOS in the process guide", std::nullopt}));

    AskAnswer helper = engine.answer("what is helper");
    ASSERT_EQ(helper.sources.size(), 1u);
    // This entry belongs to nothing but the {app} placeholder, so the label uses its display name
    // instead.
    EXPECT_EQ(helper.sources[0].label, "{app} helper in the process guide");

    AskAnswer safari = engine.answer("is Safari slow?");
    EXPECT_EQ(safari.badge, AskAnswer::Badge::safe);
    // machine() attaches no guide match to Safari's process, so the card rests on live data and
    // cites that, even though the test guide has a Safari entry.
    EXPECT_EQ(safari.sources[0],
              (AskSource{AskSource::Now{}, "Safari, right now", std::string("/Applications/Safari.app")}));
}

TEST(AskSubject, CardOfAnOpenAppWithAGuideMatchAndSparseEntries)
{
    Snapshot snapshot = machine();
    // The grouper matched Safari's main process to the guide by bundle identifier.
    GuideEntry safari = askGuide()->entries()[3];
    safari.advice.clear();
    safari.whatItDoes.clear();
    // The match is stored under the id of the main process, pid 30. It takes precedence over the
    // group's own `safe` value: the badge below is saveFirst although machine() says yes.
    snapshot.guide[snapshot.apps[0].processes[0].id()] = GuideMatch{safari, GuideMatch::Via::bundleID, {}};
    AskAnswer answer = askEngine(snapshot).answer("is Safari slow?");
    // The cleared description and advice must leave no gap or doubled space between the sentences
    // that remain.
    EXPECT_EQ(answer.text,
              "Safari. Save your work first. It stops. Right now Safari is using 4.2% of your Mac and "
              "1.5 GB across 2 processes.");
    EXPECT_EQ(answer.badge, AskAnswer::Badge::saveFirst);
    EXPECT_EQ(answer.sources[0], (AskSource{AskSource::Guide{"safari"}, "Safari in the process guide",
                                            std::string("/Applications/Safari.app")}));
}

TEST(AskSubject, UnknownProcessSaysWhatTheMachineCanProve)
{
    Snapshot snapshot = machine();
    // Decides by path alone: files under /tmp/ are unsigned and in an odd place, others are
    // signed. The signer is filled in for both, so the unsigned card also proves that the name
    // isn't shown without a valid signature.
    AskEngine::Trust trust = [](const std::string& path) -> std::optional<TrustInfo> {
        TrustInfo info;
        info.kind = path.starts_with("/tmp/") ? TrustInfo::Kind::unsigned_ : TrustInfo::Kind::developerID;
        info.signer = "Debian";
        info.oddLocation = path.starts_with("/tmp/");
        return info;
    };
    AskEngine engine = askEngine(snapshot, nullptr, askVerdict(), askedAt(), trust);
    AskAnswer stray = engine.answer("what is foo_agent");
    EXPECT_EQ(stray.text,
              "We don't have a plain-English description of foo_agent yet, so here is what this Mac can "
              "prove. It isn't signed by an identified developer. It runs from an unusual place for a "
              "program. Right now it is using 0.0% of one CPU core and 0 KB. Safe to quit? Not sure. "
              "Quit it only if you know what it is.");
    EXPECT_EQ(stray.badge, AskAnswer::Badge::leaveRunning);
    EXPECT_EQ(stray.sources[0], (AskSource{AskSource::Now{}, "foo_agent, right now", std::nullopt}));

    // Calls unknown() directly with an owner that has no processes, and hands in the live sentence
    // as text. With an owning app the advice changes from leaving the program alone to saving work
    // in that app, and the source shows the owner's bundle.
    AppGroup owner = askGroup("Editor", Kind::app);
    AskAnswer helper = engine.unknown("editor-helper", "/usr/lib/editor/helper", owner, "Live.", false);
    EXPECT_EQ(helper.text,
              "We don't have a plain-English description of editor-helper yet, so here is what this "
              "Mac can prove. It is signed by Debian, a publisher this system trusts. It belongs to "
              "Editor. Live. Quitting it quits part of Editor; save your work in Editor first.");
    EXPECT_EQ(helper.badge, AskAnswer::Badge::saveFirst);
    EXPECT_EQ(helper.sources[0].bundlePath, owner.bundlePath);
}

TEST(AskSubject, ProgramNamesInQuestions)
{
    struct Case {
        const char* question;
        std::optional<std::string> name;
    };
    // Near pairs mark the border: "syncd" and "photoanalysisd" are program names but "weird",
    // "bird" and "background" are not, and "node18" is one while "v2" is not. The trailing full
    // stop must not end up in "my-tool".
    const Case cases[] = {
        {"what is foo_agent", "foo_agent"},
        {"what is weird", std::nullopt},
        {"stop syncd", "syncd"},
        {"stop bird", std::nullopt},
        {"what's photoanalysisd?", "photoanalysisd"},
        {"quit my-tool.", "my-tool"},
        {"is it v2", std::nullopt},
        {"is node18 busy", "node18"},
        {"what is background", std::nullopt},
        {"hello there", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(AskEngine::programName(c.question), c.name);
    }
}

// The bundled guide names Linux programs that are everyday words. A question uses them as words unless it
// is plainly about the program.
TEST(AskSubject, EverydayWordsNameAProgramOnlyWhenTheQuestionIsAboutIt)
{
    std::string why;
    std::shared_ptr<const ProcessGuide> guide = ProcessGuide::load(
        std::filesystem::path(QUORVEL_SOURCE_DIR) / "Resources/ProcessGuide/processes.json", &why);
    ASSERT_TRUE(guide) << why;
    Snapshot snapshot;
    // sleep and top run here, while make, less, screen and more exist only in the guide. That
    // difference decides between "What is top?", which finds the program, and "What is make?",
    // which doesn't.
    snapshot.apps = {askGroup("sleep", Kind::unknown, {askProcess(40, "sleep", "/usr/bin/sleep")}),
                     askGroup("top", Kind::unknown, {askProcess(41, "top", "/usr/bin/top")}),
                     askGroup("Linux", Kind::macOS, {askProcess(1, "kernel_task", std::nullopt, 1, GB, 0)})};
    AskEngine engine(snapshot, askVerdict(), guide, nullptr, askedAt(), berlin(), noTrust());
    // Turns the match into a short string that also names its kind, so a program found in the
    // guide can't pass for a running one. The final std::get throws if the subject holds none of
    // the three kinds.
    auto about = [&](const char* question) -> std::string {
        std::optional<AskEngine::Subject> subject = engine.subject(question);
        if (!subject)
            return "(none)";
        if (const auto* running = std::get_if<AskEngine::Running>(&*subject))
            return "running " + running->process.name;
        if (const auto* entry = std::get_if<AskEngine::GuideName>(&*subject))
            return "guide " + entry->asked;
        return "app " + std::get<AskEngine::OpenApp>(*subject).group.name;
    };
    struct Case {
        const char* question;
        const char* subject;
    };
    for (const Case& c : {
             // The Ask screen's suggestions, and everyday questions with a program's name in them.
             Case{"Do I need more RAM?", "(none)"},
             Case{"What's using my battery?", "(none)"},
             Case{"What is kernel_task?", "running kernel_task"},
             Case{"Why is my Mac slow?", "(none)"},
             Case{"How do I make it faster?", "(none)"},
             Case{"Why does my Mac sleep so much?", "(none)"},
             Case{"Which app is at the top?", "(none)"},
             Case{"What's the top app right now?", "(none)"},
             Case{"Use less memory", "(none)"},
             Case{"Why are there more processes than yesterday?", "(none)"},
             Case{"How do I find a big file?", "(none)"},
             Case{"What is make?", "(none)"}, // not running: the everyday word
             // About the program: alone, quoted, beside a program word, or asked what it is while it runs.
             Case{"top", "running top"},
             Case{"What is top?", "running top"},
             Case{"what's sleep doing", "running sleep"},
             Case{"Is the sleep process safe to quit?", "running sleep"},
             Case{"What does `make` do?", "guide make"},
             Case{"is \u201Cless\u201D a pager?", "guide less"},
             Case{"Can I quit the screen command?", "guide screen"},
             Case{"is the program more safe to quit", "guide more"},
         }) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(about(c.question), c.subject);
    }
    // The suggestion about memory gets the memory answer, not a card about the pager.
    EXPECT_EQ(engine.answer("Do I need more RAM?"), engine.memory());
}
