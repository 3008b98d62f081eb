/*
 * Asks about processes by name and checks which one is picked, how its description is put together
 * and whether quitting it may be offered. The fixture ties a small guide, three rows and a
 * snapshot together, with the snapshot's guide map linking two of the processes to their entries.
 * process() may answer for a whole app, for the processes that share a name, or from the guide
 * alone when nothing of that name runs. Tests that need other owners, names or safety levels build
 * their own snapshot.
 */
#include "AnswersTestSupport.hpp"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// The entries differ in id, names, display name and safety; the remaining sentences are fixed, so
// the tests can expect them word for word.
GuideEntry entry(std::string id, std::vector<std::string> names, std::string display, SafeToQuit safe)
{
    GuideEntry e;
    e.id = std::move(id);
    e.match.names = std::move(names);
    e.displayName = std::move(display);
    e.belongsTo = "System";
    e.whatItDoes = "Indexes your files.";
    e.normal = "Busy after updates.";
    e.safeToQuit = safe;
    e.quitEffect = "It starts again.";
    e.advice = "Leave it.";
    return e;
}

// The members are initialised in the order written, and each one uses those above it: the snapshot
// needs the guide and the rows, and the answers need the snapshot. Moving one up would make it
// read a member that does not exist yet.
struct ProcessFixture : ::testing::Test {
    std::shared_ptr<const ProcessGuide> guide = std::make_shared<ProcessGuide>(
        std::vector<GuideEntry>{entry("indexer", {"tracker-miner-fs"}, "File indexer", SafeToQuit::restarts),
                                entry("firefox", {"firefox"}, "firefox", SafeToQuit::saveFirst)});
    // The numbers are chosen to tell the answers apart: 20 is the app's share of the machine, 800
    // MB its total, while the three helpers alone make 5 + 6 + 7 = 18% of one core and 300 MB.
    AppGroup firefox =
        row("Firefox", 20,
            {process(100, "firefox", 30, 500ull << 20), process(101, "Web Content", 5, 100ull << 20),
             process(102, "Web Content", 6, 100ull << 20), process(103, "Web Content", 7, 100ull << 20)});
    AppGroup single = row("Editor", 2, {process(200, "editor", 8, 50ull << 20)});
    AppGroup system =
        row("System", 1, {process(300, "tracker-miner-fs", 3, 20ull << 20)}, AppGroup::Kind::macOS);
    Snapshot s = [this] {
        Snapshot built = snapshot({firefox, single, system});
        // entries() is indexed in the order of the list above: 1 is firefox and 0 the indexer. The
        // helpers and the editor get no entry, which is what the tests for undescribed processes
        // rely on.
        built.guide[firefox.processes[0].id()] = {guide->entries()[1], GuideMatch::Via::name, std::nullopt};
        built.guide[system.processes[0].id()] = {guide->entries()[0], GuideMatch::Via::name, std::nullopt};
        return built;
    }();
    MacAnswers a = answers(s, verdict(HealthState::allGood, "Fine."), guide);
};

TEST_F(ProcessFixture, EmptyAndUnknownNames)
{
    // Blanks and tabs alone count as no name, so the reply is a hint on usage and not "nothing
    // called".
    MacAnswers::Answer empty = a.process(" \t ");
    EXPECT_EQ(empty.text, "Say which process, for example: quorvel process mds_stores");
    EXPECT_EQ(empty.json, json::Value({{"found", false}}));
    EXPECT_EQ(a.process("nothing").text,
              "Nothing called nothing is running, and the guide has no entry with that name.");
}

TEST_F(ProcessFixture, AnAppByItsMainProcessNameIsAnsweredAsTheApp)
{
    // "firefox" is the main process of Firefox, whose name matches without regard to case.
    MacAnswers::Answer answer = a.process("  FIREFOX ");
    std::vector<std::string> text = lines(answer.text);
    EXPECT_EQ(text[0], "firefox (Firefox)");
    // For an app, the share is of the whole machine and the memory covers its helpers too: 500 + 3
    // × 100 MB.
    EXPECT_EQ(text.back(), "Right now: 20% of your Mac and 800 MB across 4 processes. Working");
    EXPECT_EQ(answer.json["name"], "Firefox");
    EXPECT_EQ(answer.json["count"], 4);
    EXPECT_EQ(answer.json["safeToQuit"], "saveFirst");
}

TEST_F(ProcessFixture, HelperProcessesOfAnAppWithoutGuideEntry)
{
    MacAnswers::Answer answer = a.process("web content");
    std::vector<std::string> text = lines(answer.text);
    EXPECT_EQ(text[0], "Web Content");
    EXPECT_EQ(text[1], "We don't have a plain-English description of this one yet.");
    EXPECT_EQ(text[2], "It belongs to Firefox.");
    EXPECT_EQ(text[3], "It runs from /usr/bin/Web Content.");
    // Asked by the helpers' name, the answer leaves the main process out and counts in terms of
    // one core, not of the whole machine.
    EXPECT_EQ(text[4], "Right now: 18% of one CPU core and 300 MB across 3 processes.");
    EXPECT_EQ(text[5], "Safe to quit? It quits part of Firefox; save your work in Firefox first.");
    EXPECT_EQ(answer.json["count"], 3);
    EXPECT_EQ(answer.json["inGuide"], false);
}

TEST_F(ProcessFixture, SingleAppProcessAndGuideEntries)
{
    MacAnswers::Answer app = a.process("Editor");
    // A small share keeps one decimal, 2.0%, where the 20% above has none. With a single process
    // the "across" part is dropped.
    EXPECT_EQ(lines(app.text)[2], "Right now: 2.0% of your Mac and 50 MB. Working");
    EXPECT_EQ(lines(app.text).back(), "Safe to quit? Save first.");

    MacAnswers::Answer system = a.process("tracker-miner-fs");
    std::vector<std::string> text = lines(system.text);
    EXPECT_EQ(text[0], "File indexer (tracker-miner-fs)");
    EXPECT_EQ(text[1], "Indexes your files.");
    EXPECT_EQ(text[2], "Normal: Busy after updates.");
    // The verdict comes from the entry's safety level, and the entry's quitEffect follows it. The
    // row's own "Save first" is not used for this process.
    EXPECT_EQ(text[3], "Safe to quit? No, it restarts. It starts again.");
    EXPECT_EQ(text.back(), "Right now: 3.0% of one CPU core and 20 MB.");

    // The indexer no longer runs in this snapshot, but the guide still knows it, so the
    // description stays and just the live line changes.
    Snapshot withoutIndexer = snapshot({firefox});
    MacAnswers idle = answers(withoutIndexer, verdict(HealthState::allGood, "Fine."), guide);
    MacAnswers::Answer fromGuide = idle.process("tracker-miner-fs");
    EXPECT_EQ(lines(fromGuide.text).back(), "It isn't running right now.");
    EXPECT_EQ(fromGuide.json["running"], false);
    // The guide index is exact: another letter case finds nothing.
    EXPECT_EQ(idle.process("Tracker-Miner-FS").json, json::Value({{"found", false}}));
}

// Linux runs "python3" as python3.11 (the executable's file name); asking for python3 finds it.
TEST_F(ProcessFixture, ANameAskedWithoutItsVersionFindsTheVersionedProcess)
{
    // The name asked for may be followed by a version, as in python3.11, but not by other text:
    // python3-config stays out of the count of 2, and "python3-conf" finds nothing.
    Snapshot versioned = snapshot({row("Python", 0, {process(500, "python3.11", 95), process(501, "python3.11", 5)},
                                       AppGroup::Kind::unknown),
                                   row("Tools", 0, {process(502, "python3-config")}, AppGroup::Kind::unknown)});
    MacAnswers b = answers(versioned);
    MacAnswers::Answer found = b.process("python3");
    // The heading shows the name of the process that was found, not the one typed.
    EXPECT_EQ(lines(found.text)[0], "python3.11");
    EXPECT_EQ(found.json["count"], 2);
    EXPECT_EQ(b.process("python3-conf").json, json::Value({{"found", false}}));
}

// root's Python rows come first in the pass; the person's own 2 GB python3 is the one they ask about.
TEST_F(ProcessFixture, EveryProcessOfTheNameCountsTheUsersOwnFirst)
{
    auto owned = [](ProcessSample p, std::uint32_t uid) {
        p.uid = uid;
        return p;
    };
    // Picks out the line with the current figures, which is not always the last; an empty string
    // comes back if there is none, so the comparison fails visibly.
    auto liveLine = [](const std::string& text) {
        for (const std::string& line : lines(text))
            if (line.starts_with("Right now:"))
                return line;
        return std::string();
    };
    // Another user's python3 is named from its command line; the user's own from its executable, python3.11.
    const ProcessSample rootServer = owned(process(600, "python3", 0.5, 20ull << 20), 0);
    const ProcessSample rootTool = owned(process(601, "python3.11", 0, 8ull << 20), 0);
    const ProcessSample mine = process(700, "python3.11", 99, 2048ull << 20);
    const ProcessSample neighbour = owned(process(800, "python3.11", 1, 30ull << 20), 1001);
    // The four processes are spread over three rows, two of them of the same name, so the count
    // has to run across rows and not stop at the first match.
    Snapshot shared = snapshot({row("Python", 0, {rootServer, rootTool}, AppGroup::Kind::unknown),
                                row("Scripts", 12, {mine}, AppGroup::Kind::unknown),
                                row("Python", 0, {neighbour}, AppGroup::Kind::unknown)});
    MacAnswers b = answers(shared);
    MacAnswers::Answer answer = b.process("python3");
    EXPECT_EQ(lines(answer.text)[0], "python3.11");
    // The card is about the user's own process: its row, and not root's "leave it running".
    EXPECT_EQ(lines(answer.text)[2], "It belongs to Scripts.");
    EXPECT_EQ(lines(answer.text).back(), "Safe to quit? Not sure. Quit it only if you know what it is.");
    // 0.5 + 0 + 99 + 1 makes 100.5, shown as 101%, and 20 + 8 + 2048 + 30 MB makes 2106 MB, or 2.1
    // GB. Three of the four belong to root or user 1001.
    EXPECT_EQ(liveLine(answer.text),
              "Right now: 101% of one CPU core and 2.1 GB across 4 processes. 3 of them run as other users.");
    EXPECT_EQ(answer.json["count"], 4);
    EXPECT_EQ(answer.json["otherUsersCount"], 3);

    struct Case {
        const char* name;
        std::vector<ProcessSample> processes;
        const char* note;
    };
    // The note on owners has its own wording for none, one, a lone process and all of them. In the
    // second case 2048 + 30 MB is 2078 MB, which still rounds to 2.0 GB.
    const std::vector<Case> cases = {
        {"only the user's own", {mine}, "Right now: 99% of one CPU core and 2.0 GB."},
        {"one other", {mine, neighbour}, "Right now: 100% of one CPU core and 2.0 GB across 2 processes. 1 of them runs as another user."},
        {"someone else's alone", {neighbour}, "Right now: 1.0% of one CPU core and 30 MB. It runs as another user."},
        {"all others'", {rootServer, neighbour}, "Right now: 1.5% of one CPU core and 50 MB across 2 processes. All of them run as other users."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacAnswers only = answers(snapshot({row("Python", 0, c.processes, AppGroup::Kind::unknown)}));
        EXPECT_EQ(liveLine(only.process("python3").text), c.note);
    }
}

TEST_F(ProcessFixture, RootProcessesWithoutEntryAreLeftRunning)
{
    // Both processes lack a guide entry and sit in rows of the same kind; the owner makes the
    // difference. Root's is to be left running, the user's own may be quit by someone who knows
    // it.
    ProcessSample daemon = process(400, "mystery", 1);
    daemon.uid = 0;
    Snapshot rootOwned = snapshot({row("Stray", 0, {daemon}, AppGroup::Kind::unknown),
                                   row("Tool", 0, {process(401, "tool")}, AppGroup::Kind::unknown)});
    MacAnswers b = answers(rootOwned);
    EXPECT_EQ(lines(b.process("mystery").text).back(), "Safe to quit? Not sure. Leave it running.");
    EXPECT_EQ(lines(b.process("tool").text).back(),
              "Safe to quit? Not sure. Quit it only if you know what it is.");
}

TEST_F(ProcessFixture, QuitCheckRefusals)
{
    // Except where changed here, rows carry the builder's "save first" level. System and Python
    // keep it and are refused all the same, so their kind decides and not their safety level.
    AppGroup restarts = row("Dock", 1, {process(500, "dock")});
    restarts.safe = {SafeToQuit::restarts, "No, it restarts"};
    AppGroup never = row("Shell", 1, {process(501, "shell")});
    never.safe = {SafeToQuit::no, "Don't quit"};
    AppGroup unknownSafety = row("Game", 1, {process(502, "game")});
    // A safety level that is not known does not block the offer: Game may still be asked to quit.
    unknownSafety.safe = {std::nullopt, "Not sure"};
    AppGroup script = row("Python", 1, {process(503, "python3")}, AppGroup::Kind::unknown);
    MacAnswers b = answers(snapshot({system, restarts, never, unknownSafety, script, firefox}));
    using Check = MacAnswers::QuitCheck;
    struct Case {
        const char* name;
        Check expected;
    };
    // Names are trimmed and matched without regard to case, and the reply uses the row's own
    // spelling: " game " gives "Game". A name that matches nothing is repeated as typed, without
    // the blanks.
    for (const Case& c :
         {Case{"system",
               Check::refused(
                   "System is part of macOS, not an app you opened. Quorvel doesn't offer to quit it.")},
          Case{"python",
               Check::refused("Quorvel doesn't know which app Python belongs to, so it doesn't offer to quit it.")},
          Case{"Dock", Check::refused("Quitting Dock wouldn't help: macOS starts it again.")},
          Case{"Shell", Check::refused("Quorvel doesn't offer to quit Shell: quitting it breaks things.")},
          Case{" game ", Check::canAsk("Game")}, Case{"firefox", Check::canAsk("Firefox")},
          Case{" Nope ", Check::refused("No app called Nope is running.")}})
        EXPECT_EQ(b.quitCheck(c.name), c.expected) << c.name;
}

} // namespace
} // namespace quorvel::testing
