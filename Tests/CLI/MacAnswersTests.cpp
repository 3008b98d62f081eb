/*
 * Builds small snapshots by hand and checks the text and the JSON that MacAnswers makes from them,
 * then the AnswerText helpers that pad, cut, compare and round. A test changes only the snapshot
 * fields it is about, asks for one answer, and reads its text, often split by lines(), beside its
 * json. The two differ on purpose: text is rounded, padded and escaped for a terminal, while json
 * keeps names as they are and numbers such as 12.5 unrounded. Calling answers(s) stands for an app
 * that shares its verdict, and passing std::nullopt for the case without the app.
 */
#include "AnswersTestSupport.hpp"

#include "QuorvelCore/CLI/AnswerText.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {
namespace {

TEST(MacAnswersStatus, FromTheAppHasNoWatchNoteAndTwoFactsWithoutBatteryOrHeat)
{
    MacAnswers::Answer answer = answers(snapshot()).status();
    // The 12.5 percent shows as 13 because a half rounds away from zero. The unit is printed once
    // here, since used and total memory are both in GB.
    EXPECT_EQ(answer.text, "All good. Your Mac is fine.\nCPU 13%   Memory 8.0 of 16.0 GB");
    EXPECT_EQ(answer.json["watchedByApp"], true);
    EXPECT_EQ(answer.json["cpuPercent"], 12.5);
    EXPECT_EQ(answer.json["memoryPressure"], "normal");
    // A missing reading leaves its key out of the JSON instead of storing null, so readers test
    // for presence. The folder of a port works the other way and is null.
    EXPECT_FALSE(answer.json.contains("cpuCelsius"));
    EXPECT_FALSE(answer.json.contains("batteryPercent"));
}

TEST(MacAnswersStatus, WithoutTheAppEndsWithTheWatchNote)
{
    MacAnswers::Answer status = answers(snapshot(), std::nullopt).status();
    MacAnswers::Answer why = answers(snapshot(), std::nullopt).why();
    // The note must be the last line in both answers, so anything new in the text has to go before
    // it.
    EXPECT_EQ(lines(status.text).back(), MacAnswers::watchNote());
    EXPECT_EQ(lines(why.text).back(), MacAnswers::watchNote());
    EXPECT_EQ(status.json["watchedByApp"], false);
}

TEST(MacAnswersStatus, UsedMemoryKeepsItsOwnUnitWhenItDiffersFromTheTotals)
{
    Snapshot s = snapshot();
    // 800 shifted by 20 bits is 800 MB against a 16 GB total. With one shared unit the line would
    // read 0.8 of 16.0 GB.
    s.system.memory.used = 800ull << 20;
    EXPECT_EQ(lines(answers(s).status().text)[1], "CPU 13%   Memory 800 MB of 16.0 GB");
}

TEST(MacAnswersStatus, BatteryAndHeatFacts)
{
    struct Case {
        const char* name;
        BatterySample battery;
        const char* fact;
        // Tells whether the JSON must hold batteryMinutesLeft, which the text alone does not
        // settle: see the zero case.
        bool minutesKey;
    };
    // The arguments are the percentage, whether the Mac runs on battery, whether it is full, and
    // the minutes left. 99.6 also checks rounding, as it must show as 100%.
    BatterySample full = battery(99.6, false, true);
    BatterySample charging = battery(40, false);
    BatterySample estimate = battery(50.4, true, false, 125);
    BatterySample noEstimate = battery(50, true);
    // Zero minutes is a known estimate, not a missing one: the JSON keeps the key, but the text
    // drops the time and shows just "Battery 1%".
    BatterySample zero = battery(1, true, false, 0);
    for (const Case& c : {Case{"full", full, "Battery 100%, full", false},
                          Case{"charging", charging, "Battery 40%, plugged in", false},
                          Case{"estimate", estimate, "Battery 50%, ", true},
                          Case{"no estimate", noEstimate, "Battery 50%", false},
                          Case{"zero minutes", zero, "Battery 1%", true}}) {
        Snapshot s = snapshot();
        s.system.battery = c.battery;
        s.system.heat.cpuCelsius = 61.4;
        MacAnswers::Answer answer = answers(s).status();
        std::string facts = lines(answer.text)[1];
        // Facts are joined by three spaces, so the spaces at the end of this prefix prove that
        // another fact follows the heat.
        EXPECT_TRUE(facts.starts_with("CPU 13%   Memory 8.0 of 16.0 GB   61\u00B0   ")) << c.name << facts;
        // Takes what follows the last three-space gap, which works because the battery is the last
        // fact. Until the end of the loop body this string hides the battery() builder.
        std::string battery = facts.substr(facts.rfind("   ") + 3);
        // Only the start and end are compared for the estimate, so this test leaves open how 125
        // minutes are worded.
        if (std::string(c.name) == "estimate")
            EXPECT_TRUE(battery.starts_with(c.fact) && battery.ends_with(" left")) << battery;
        else
            EXPECT_EQ(battery, c.fact) << c.name;
        EXPECT_EQ(answer.json.contains("batteryMinutesLeft"), c.minutesKey) << c.name;
        EXPECT_EQ(answer.json["cpuCelsius"], 61.4);
    }
}

TEST(MacAnswersWhy, OpeningLinesFollowTheState)
{
    struct Case {
        HealthState state;
        const char* detail;
        const char* first;
    };
    // The first line depends on the detail and not on the state: needsLook with an empty detail
    // still falls back to the headline "Fine.". The JSON does not fall back and keeps the empty
    // detail.
    for (const Case& c : {Case{HealthState::allGood, "", "Fine."}, Case{HealthState::needsLook, "", "Fine."},
                          Case{HealthState::needsLook, "Chrome is busy.", "Chrome is busy."}}) {
        SharedVerdict v = verdict(c.state, "Fine.", c.detail);
        MacAnswers::Answer answer = answers(snapshot(), v).why();
        EXPECT_EQ(lines(answer.text).front(), c.first);
        EXPECT_EQ(answer.json["detail"], c.detail);
    }
    SharedVerdict problem = verdict(HealthState::actNow, "Hot.", "Chrome runs hot.");
    problem.safetyNote = "Save your tabs first.";
    problem.subject = "Chrome";
    problem.others = {"Memory is tight", "Disk is full"};
    problem.normalBusy = {"Indexing"};
    MacAnswers::Answer answer = answers(snapshot(), problem).why();
    // Fixes the order: detail, safety note, other problems joined by semicolons, then normal
    // activity. The headline "Hot." is absent because the detail takes its place.
    EXPECT_EQ(answer.text, "Chrome runs hot.\nSave your tabs first.\nAlso: Memory is tight; Disk is full.\n"
                           "Busy, and that's normal: Indexing.");
    EXPECT_EQ(answer.json["safety"], "Save your tabs first.");
    EXPECT_EQ(answer.json["about"], "Chrome");
}

TEST(MacAnswersWhy, BusiestAreTheFirstThreeAtOnePercentOrMore)
{
    // Rows are taken in the snapshot's order and not sorted here, so D at 2% is left out although
    // it beats B. The threshold applies before rounding: 0.99 is dropped even though it would show
    // as 1%, while exactly 1.0 stays.
    Snapshot s = snapshot({row("A", 40.4), row("Low", 0.99), row("B", 1.0), row("C", 3), row("D", 2)});
    MacAnswers::Answer answer = answers(s).why();
    EXPECT_EQ(lines(answer.text).back(), "Using the most right now: A 40%, B 1%, C 3% of your Mac.");
    ASSERT_EQ(answer.json["busiest"].size(), 3u);
    EXPECT_EQ(answer.json["busiest"][1]["name"], "B");
    EXPECT_EQ(answer.json["busiest"][0]["percentOfMac"], 40.4);
}

TEST(MacAnswersTop, LimitsAndOrder)
{
    std::vector<AppGroup> apps;
    // 120 rows exceed the largest answer of 100. Only App 5 has a higher share, so the other rows
    // are ties that reveal whether the sort keeps their order.
    for (int i = 0; i < 120; ++i)
        apps.push_back(row("App " + std::to_string(i), i == 5 ? 50 : 1));
    Snapshot s = snapshot(apps);
    struct Case {
        int limit;
        size_t rows;
    };
    // The limit is clamped to the range 1 to 100: 0 and -3 both give one row, and 500 gives 100.
    for (Case c : {Case{0, 1}, Case{-3, 1}, Case{3, 3}, Case{500, 100}})
        EXPECT_EQ(answers(s).top(c.limit, MacAnswers::Sort::cpu).json["apps"].size(), c.rows) << c.limit;
    json::Value rows = answers(s).top(3, MacAnswers::Sort::cpu).json["apps"];
    // The busiest first, then equal shares in the snapshot's order.
    EXPECT_EQ(rows[0]["name"], "App 5");
    EXPECT_EQ(rows[1]["name"], "App 0");
    EXPECT_EQ(rows[2]["name"], "App 1");
    // The lower bound of one applies to the limit, not to the result, so an empty snapshot still
    // gives an empty array.
    EXPECT_EQ(answers(snapshot()).top(10, MacAnswers::Sort::cpu).json["apps"].size(), 0u);
}

TEST(MacAnswersTop, TableCellsAndMemorySort)
{
    // The group's 1.0 GB comes from its single process, whereas the second group below gets its
    // memory set directly.
    AppGroup longName = row("An app whose name is longer than thirty characters", 2.345,
                            {process(10, "long", 4, 1ull << 30)});
    AppGroup approximate = row("Small", 0.5, {process(11, "small")});
    approximate.memory = 300ull << 20;
    approximate.memoryIsApproximate = true;
    Snapshot s = snapshot({longName, approximate});
    MacAnswers::Answer answer = answers(s).top(10, MacAnswers::Sort::cpu);
    std::vector<std::string> text = lines(answer.text);
    EXPECT_EQ(text[0], "App                           CPU    Memory    Safe to quit?    What it's doing");
    // The name column is 30 characters wide and has no gap of its own, so a name cut at 30 touches
    // the CPU figure.
    EXPECT_EQ(text[1], "An app whose name is longer th2.3%   1.0 GB    Save first       Working");
    // The approximation sign takes several bytes but one column. Padding by bytes would pull the
    // later columns to the left.
    EXPECT_EQ(text[2], "Small                         0.5%   \u2248300 MB   Save first       Working");
    EXPECT_EQ(text[3], "CPU is a share of your whole Mac. 2 processes in 2 apps.");
    EXPECT_EQ(answer.json["apps"][0]["name"], longName.name);
    EXPECT_EQ(answer.json["processCount"], 2);
    EXPECT_EQ(answers(s).top(10, MacAnswers::Sort::memory).json["apps"][0]["name"], longName.name);
}

TEST(MacAnswersPorts, FoldersReachAndCounts)
{
    Snapshot s = snapshot();
    EXPECT_EQ(answers(s).ports("/home/ann").text, "None of your apps is listening for connections.");
    // The third argument says whether other devices can reach the port. The four folders cover one
    // inside the home folder, one that only shares its prefix, the home folder itself, and none.
    s.ports = {port(3000, "node", true, "/home/ann/site"), port(5432, "postgres", false, "/home/anna/db"),
               port(8080, "python3", true, "/home/ann"), port(9000, "php", false)};
    MacAnswers::Answer answer = answers(s).ports("/home/ann");
    std::vector<std::string> text = lines(answer.text);
    EXPECT_EQ(text[0], "Port    Program                  Reachable from     Runs in");
    EXPECT_EQ(text[1], "3000    node                     your network       ~/site");
    // Another user's folder that only begins with the same letters keeps its full path.
    EXPECT_EQ(text[2], "5432    postgres                 this Mac only      /home/anna/db");
    EXPECT_EQ(text[3], "8080    python3                  your network       ~");
    EXPECT_EQ(text[4], "9000    php                      this Mac only      \u2014");
    EXPECT_EQ(text[5], "2 can be reached from other devices on your network.");
    // The home folder passed to ports() shortens the text only; the JSON keeps the full path.
    EXPECT_EQ(answer.json["ports"][0]["folder"], "/home/ann/site");
    EXPECT_TRUE(answer.json["ports"][3]["folder"].is_null());

    // Keeps the two ports that only this Mac can reach, 5432 and 9000, so the closing line changes
    // from a count to a plain statement.
    s.ports = {s.ports[1], s.ports[3]};
    EXPECT_EQ(lines(answers(s).ports("/home/ann").text).back(),
              "Nothing here can be reached from other devices.");
}

// Ports read after the pass are answered beside it: the pass's own list is not used, and the pass is the
// very one the other answers share.
TEST(MacAnswersPorts, PortsReadAfterThePassAnswerBesideTheSharedPass)
{
    Snapshot s = snapshot();
    s.ports = {port(9000, "php", false)};
    MacAnswers shared = answers(s);
    MacAnswers later = shared.withPorts({port(3000, "node", true, "/home/ann/site")});
    EXPECT_EQ(lines(later.ports("/home/ann").text)[1], "3000    node                     your network       ~/site");
    // Compares addresses, not contents: withPorts() must share the snapshot and not copy it.
    EXPECT_EQ(&later.snapshot(), &shared.snapshot());
    EXPECT_EQ(later.status().text, shared.status().text);
    // The original object still answers with its own port, so withPorts() leaves it unchanged.
    EXPECT_EQ(shared.ports("/home/ann").json["ports"][0]["port"], 9000);
    // An empty list counts as a finished reading that found nothing. It must not fall back to the
    // php port of the pass.
    EXPECT_EQ(shared.withPorts({}).ports("/home/ann").text, "None of your apps is listening for connections.");
}

// Whoever starts a process chooses its name: in a text answer a name's control characters must not act on
// the terminal (a clear-screen sequence, a bell), its line breaks must not print rows of their own, and a
// right-to-left override must not reverse what follows. The JSON answers keep the name as it is.
TEST(MacAnswersText, NamesWithControlAndBidiCharactersShowAsEscapes)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"clear\x1b[2J\x1b[H", "clear\\x1b[2J\\x1b[H"},
        {"nl\nname\nX", "nl\\nname\\nX"},
        {"bell\a\rend\x7f", "bell\\x07\\rend\\x7f"},
        {"csi\xC2\x9B" "2J", "csi\\u009b2J"},
        {"report\u202Efdp.exe", "report\\u202efdp.exe"},
        {"iso\u2067x\u2069\u2028", "iso\\u2067x\\u2069\\u2028"},
        // Invisible: tag characters spelling "hi", a zero-width space, a right-to-left mark, a word joiner, a
        // byte-order mark, an invisible operator, a soft hyphen; private-use and unassigned code points.
        {"t\U000E0068\U000E0069", "t\\U000e0068\\U000e0069"},
        {"z\u200Bw\u200F", "z\\u200bw\\u200f"},
        {"a\u2060b\uFEFFc\u2062", "a\\u2060b\\ufeffc\\u2062"},
        {"d\u00ADe\uE000", "d\\u00ade\\ue000"},
        {"p\U000F0001\u0378", "p\\U000f0001\\u0378"},
    };
    for (const Case& c : cases) {
        // At 40% the name also reaches the busiest line of why(), and the quiet second app gives
        // the row count below a fixed value.
        Snapshot s = snapshot({row(c.name, 40, {process(10, c.name, 40)}), row("Quiet", 0.5)});
        s.ports = {port(3000, c.name, false)};
        // With the app, the name also arrives inside the verdict's sentences; without it, the
        // snapshot is the only source. Both routes must escape it.
        for (bool fromApp : {true, false}) {
            std::optional<SharedVerdict> shared;
            if (fromApp)
                shared = verdict(HealthState::needsLook, c.name + " is using a lot of CPU", c.name + " again");
            MacAnswers machine = answers(s, shared);
            const std::vector<std::pair<std::string, MacAnswers::Answer>> outputs = {
                {"status", machine.status()},
                {"why", machine.why()},
                {"top", machine.top(10, MacAnswers::Sort::cpu)},
                {"process", machine.process(c.name)},
                {"ports", machine.ports("/home/ann")},
            };
            for (const auto& [command, answer] : outputs) {
                SCOPED_TRACE(command + " " + c.shown);
                if (fromApp || command != "status") { // without the app, status names no app
                    EXPECT_NE(answer.text.find(c.shown), std::string::npos) << answer.text;
                }
                // The line break is the one control character allowed. The cast matters where char
                // is signed: UTF-8 bytes from 0x80 up would be negative and fail the comparison.
                EXPECT_TRUE(std::all_of(answer.text.begin(), answer.text.end(), [](char ch) {
                    return ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f);
                })) << answer.text;
                // The byte check above lets these two through, because their UTF-8 bytes are all
                // 0x80 or higher, so they are searched for separately.
                EXPECT_EQ(answer.text.find("\u202E"), std::string::npos);
                EXPECT_EQ(answer.text.find("\xC2\x9B"), std::string::npos);
            }
            // One row per app, however many line breaks a name holds.
            EXPECT_EQ(lines(machine.top(10, MacAnswers::Sort::cpu).text).size(), 4u);
            EXPECT_EQ(machine.top(10, MacAnswers::Sort::cpu).json["apps"][0]["name"], c.name);
            // The lookup takes the raw name, not the escaped form that the text shows.
            EXPECT_EQ(machine.process(c.name).json["name"], c.name);
        }
    }
    // The table keeps its columns: a cell is padded after escaping, so an invisible character takes the
    // width of its escape.
    Snapshot s = snapshot({row("a\tb", 40), row("z\u200Bw", 30)});
    std::vector<std::string> top = lines(answers(s).top(10, MacAnswers::Sort::cpu).text);
    // 37 characters cover the name column of 30 and the CPU column of 7.
    EXPECT_EQ(top[1].substr(0, 37), "a\\tb                          40%    ");
    EXPECT_EQ(top[2].substr(0, 37), "z\\u200bw                      30%    ");
}

TEST(AnswerText, CellsCountUserPerceivedCharacters)
{
    EXPECT_EQ(AnswerText::cell("ab", 4), "ab  ");
    EXPECT_EQ(AnswerText::cell("abcdef", 4), "abcd");
    // A letter and its combining accent count as one character, so this text fills three columns
    // exactly and gets no padding.
    EXPECT_EQ(AnswerText::cell("e\u0301te\u0301", 3), "e\u0301te\u0301");
    // The joined emoji is three code points but one character; the space is the second, and the x
    // is cut.
    EXPECT_EQ(AnswerText::cell("\U0001F469\u200D\U0001F4BB x", 2), "\U0001F469\u200D\U0001F4BB ");
    // Plain ASCII is cut by bytes, but CR LF stays one character as the break rules say; other controls
    // are one character each.
    EXPECT_EQ(AnswerText::cell("a\r\nbc", 2), "a\r\n");
    // A CR without an LF right after it counts alone, so a, CR and b fill the three places.
    EXPECT_EQ(AnswerText::cell("a\rb\nc", 3), "a\rb");
    EXPECT_EQ(AnswerText::cell("a\tb", 5), "a\tb  ");
    EXPECT_EQ(AnswerText::cell("", 2), "  ");
    EXPECT_EQ(AnswerText::cell("abc", 0), "");
    EXPECT_EQ(AnswerText::cell("abc", -1), "");
    EXPECT_EQ(AnswerText::cell("caf\u00e9s", 4), "caf\u00e9");
    // Names compare with full case folding; ASCII on both sides compares by letter.
    EXPECT_TRUE(AnswerText::sameIgnoringCase("Firefox", "fIREFOX"));
    EXPECT_FALSE(AnswerText::sameIgnoringCase("Firefox", "Firefo"));
    // These brackets differ by the same single bit as upper and lower case letters, so a
    // comparison that merely masks that bit would wrongly match them.
    EXPECT_FALSE(AnswerText::sameIgnoringCase("a[", "A{"));
    // Full folding turns the sharp s into two letters, so texts of different lengths can be equal.
    EXPECT_TRUE(AnswerText::sameIgnoringCase("strasse", "STRA\u00dfE"));
    EXPECT_TRUE(AnswerText::sameIgnoringCase("\u212a", "k"));
    EXPECT_TRUE(AnswerText::sameIgnoringCase("\u00c9t\u00e9", "\u00e9T\u00c9"));
    EXPECT_EQ(AnswerText::whole(0.5), "1");
    EXPECT_EQ(AnswerText::whole(-0.5), "-1");
    // JSON has no number for NaN, so it becomes null.
    EXPECT_TRUE(AnswerText::oneDecimal(std::nan("")).is_null());
    EXPECT_EQ(AnswerText::oneDecimal(0.25), 0.3);
}

} // namespace
} // namespace quorvel::testing
