// What the AI Agents screen says, from sessions and token figures.

#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

using namespace agentsScreen;

// A fixed time passed to every call, so phrases such as "5 minutes ago" do not depend on when the
// test runs.
const double now = 1'800'000'000;

// The default memory is 100 << 20 bytes, which the screen shows as 100 MB; three such sessions
// give the 300 MB below. The number of pids matters too, since several texts count processes and
// not sessions.
AgentSession session(std::string project, AgentState state, std::vector<std::int32_t> pids = {1},
                     std::uint64_t memory = 100 << 20)
{
    AgentSession s;
    s.kind = AgentKind::claudeCode;
    s.project = project;
    // The id comes from the project, so sessions in one list need different projects to have
    // different ids.
    s.id = "claudeCode:/w/" + project;
    s.folder = "/w/" + project;
    s.state = state;
    s.pids = std::move(pids);
    s.memory = memory;
    s.openedIn = "Terminal";
    return s;
}

TEST(AgentsScreenHeader, SaysWhoWaitsAndHowManyMore)
{
    auto waitingFor = [](double seconds) { return AgentState::waitingForYou(now - seconds); };
    // A waiting session decides the headline before working ones do, and working ones before idle
    // ones. The detail then counts the rest: other waiting sessions if there are some, else
    // whether one or several remain. Waits of 1 and 20 seconds read "just now", 300 reads "5
    // minutes ago", and without a time the phrase is left out.
    struct Case {
        const char* name;
        std::vector<AgentSession> sessions;
        const char* headline;
        const char* detail;
    } cases[] = {
        {"one waiting, one working",
         {session("api", waitingFor(20)), session("site", AgentState::working())},
         "Claude Code is waiting for you in api.",
         "It finished its turn just now. The other one is working or idle."},
        {"alone and without a time",
         {session("api", AgentState::waitingForYou(std::nullopt))},
         "Claude Code is waiting for you in api.",
         "It finished its turn."},
        {"three waiting",
         {session("a", waitingFor(300)), session("b", waitingFor(1)), session("c", waitingFor(1))},
         "Claude Code is waiting for you in a.",
         "It finished its turn 5 minutes ago. 2 more are waiting too."},
        {"two waiting of three",
         {session("a", waitingFor(1)), session("b", waitingFor(1)), session("c", AgentState::idle())},
         "Claude Code is waiting for you in a.",
         "It finished its turn just now. 1 more is waiting too."},
        {"one waiting of three",
         {session("a", waitingFor(1)), session("b", AgentState::idle()), session("c", AgentState::idle())},
         "Claude Code is waiting for you in a.",
         "It finished its turn just now. The others are working or idle."},
        {"two working, one idle",
         {session("a", AgentState::working()), session("b", AgentState::working()),
          session("c", AgentState::idle())},
         "2 agents are working. None needs you.",
         "Together they use 300 MB of memory."},
        {"one idle",
         {session("a", AgentState::idle())},
         "1 agent is open and idle.",
         "Together they hold 100 MB of memory. Closing the ones you're done with gives it back."},
        {"none",
         {},
         "No AI agents are running.",
         "When you start Claude Code or Codex in a project, it shows up here with what it is doing and what "
         "it costs "
         "your Mac."},
    };
    for (const Case& c : cases) {
        Header h = header(c.sessions, true, now);
        // The case name goes into the message because the loop has no SCOPED_TRACE, and a failure
        // would not say which row it was.
        EXPECT_EQ(h.headline, c.headline) << c.name;
        EXPECT_EQ(h.detail, c.detail) << c.name;
    }
}

TEST(AgentsScreenHeader, GlyphSubtitleAndButtonFollowTheState)
{
    // One session with three pids: the subtitle below counts it as 3 sessions, yet as 1 waiting,
    // since the state belongs to the session as a whole.
    auto waitingSession = session("api", AgentState::waitingForYou(std::nullopt), {1, 2, 3});
    // The second argument says whether data has arrived. Without it an empty list means "still
    // looking", with it "none running", as the two subtitles show.
    Header looking = header({}, false, now);
    EXPECT_EQ(looking.headline, "Looking for AI agents.");
    EXPECT_EQ(looking.word, "Nothing open");
    EXPECT_EQ(looking.symbol, "moon.zzz");
    EXPECT_EQ(subtitle({}, false), "Looking for agents");
    EXPECT_EQ(subtitle({}, true), "0 sessions");
    EXPECT_EQ(subtitle({waitingSession}, true), "3 sessions \xC2\xB7 1 waiting for you");

    Header calmBeforeData = header({session("a", AgentState::idle())}, false, now);
    EXPECT_EQ(calmBeforeData.glyph, Header::Glyph::calm);
    EXPECT_FALSE(calmBeforeData.glyphLit) << "grey until the app has data";

    Header noApp = header({waitingSession}, true, now);
    EXPECT_EQ(noApp.word, "Waiting for you");
    EXPECT_FALSE(noApp.button) << "no process id of the app: no button";
    // The app's name alone, set by session(), gives no button. The pid is what the button acts on,
    // so it appears only from here on.
    waitingSession.openedInPID = 77;
    Header withApp = header({waitingSession}, true, now);
    EXPECT_EQ(withApp.button, "Open in Terminal");
    EXPECT_EQ(withApp.buttonPID, 77);
}

TEST(AgentsScreenTable, CellsForEachSession)
{
    // The three functions give the time of day, the weekday and whether two times share a day.
    // Here that means less than 12 hours apart, so an hour ago shows only "14:05" and a day ago
    // gets "Tue" in front.
    ClockTexts clock{[](double t) { return t == now - 3600 ? std::string("14:05") : std::string("09:00"); },
                     [](double) { return std::string("Tue"); },
                     [](double a, double b) { return std::fabs(a - b) < 12 * 3600; }};
    auto three = session("api", AgentState::working(), {1, 2, 3});
    three.started = now - 3600;
    // Zero is a known figure and shows as "0" without a help text. The second session leaves the
    // field unset, which gives a dash and a help text.
    three.tokensToday = 0;
    three.cpuOfOneCore = 4.26;
    auto yesterday = session("site", AgentState::idle());
    yesterday.started = now - 86400;
    auto table = rows({three, yesterday, session("x", AgentState::idle())}, now, clock);
    // The count comes from the three pids. With a single pid the cell stays empty, as the second
    // row shows.
    EXPECT_EQ(table[0].openCount, "3 open");
    EXPECT_EQ(table[0].started, "14:05");
    EXPECT_EQ(table[0].tokens, "0");
    EXPECT_FALSE(table[0].tokensHelp);
    EXPECT_EQ(table[0].cpu, "4.3%");
    EXPECT_EQ(table[0].state.text, "Working");
    EXPECT_EQ(table[0].state.tone, Tone::info);
    EXPECT_FALSE(table[1].openCount);
    EXPECT_EQ(table[1].started, "Tue 09:00");
    EXPECT_EQ(table[1].tokens, "\xE2\x80\x93");
    EXPECT_TRUE(table[1].tokensHelp);
    // No start time was set for the third session, so the cell holds a dash and the clock
    // functions have nothing to format.
    EXPECT_EQ(table[2].started, "\xE2\x80\x93");
    EXPECT_EQ(emptyTableText(false), "Looking\xE2\x80\xA6");
}

TEST(AgentsTokenCard, HoursShownFollowTheClockAndTheFirstTokens)
{
    // An agent without tokens gets no entry at all, as opposed to an empty one. The project sums
    // are built from the same hours, so the two views of the tokens agree.
    auto tokensAt = [](std::map<int, std::int64_t> claude, std::map<int, std::int64_t> codex = {}) {
        AgentTokens t;
        if (!claude.empty())
            t.byHour[AgentKind::claudeCode] = claude;
        if (!codex.empty())
            t.byHour[AgentKind::codex] = codex;
        for (auto& [h, n] : claude)
            t.byProject[AgentKind::claudeCode]["k"] += n;
        for (auto& [h, n] : codex)
            t.byProject[AgentKind::codex]["k"] += n;
        return t;
    };
    auto hours = [](const TokenCard& card) {
        std::vector<std::string> labels;
        for (const auto& c : card.columns)
            labels.push_back(c.label);
        return labels;
    };
    // The current hour is always the last column and is labelled "Now". At hour 0 it is the only
    // one.
    EXPECT_EQ(hours(tokenCard({}, {}, 0)), (std::vector<std::string>{"Now"}));
    EXPECT_EQ(hours(tokenCard({}, {}, 3)), (std::vector<std::string>{"0", "1", "2", "Now"}));
    // Tokens at 2 would ask for columns 2 to 14, thirteen of them. The card stops at twelve, so it
    // begins at 14 - 11 = 3.
    EXPECT_EQ(tokenCard(tokensAt({{2, 5}}), {}, 14).columns.size(), 12u);
    EXPECT_EQ(tokenCard(tokensAt({{2, 5}}), {}, 14).columns.front().hour, 3);
    // Tokens at 10 alone would need only 10 to 14, but the card still begins at 8 and shows seven
    // columns.
    EXPECT_EQ(tokenCard(tokensAt({{10, 5}}), {}, 14).columns.front().hour, 8);

    // At hour 23 the twelve columns begin at 12, so the only token lies outside them. It still
    // sets the scale: the top label is 1, and half of that is shown as 0.
    TokenCard lateOnly = tokenCard(tokensAt({{5, 1}}), {}, 23);
    EXPECT_EQ(lateOnly.columns.front().hour, 12);
    EXPECT_TRUE(lateOnly.gridVisible) << "the 05:00 tokens keep the grid";
    EXPECT_EQ(lateOnly.topLabel, "1");
    EXPECT_EQ(lateOnly.halfLabel, "0");

    TokenCard empty = tokenCard({}, {}, 9);
    EXPECT_EQ(empty.subtitle, "None yet");
    EXPECT_FALSE(empty.gridVisible);
    EXPECT_EQ(empty.columns.back().accessibility, "9 o'clock: 0 tokens");
    EXPECT_EQ(empty.columns.back().hover, "");

    // Hour 13 is the tallest, with 1,000,001 tokens over a height of 120. Claude Code's single
    // token would be about 0.0001 high and is raised to 2, so a column can end up slightly above
    // 120.
    TokenCard mixed = tokenCard(tokensAt({{13, 1}, {14, 12400}}, {{13, 1'000'000}}), {}, 14);
    // The last column is hour 14, the current one, so 13 is the one before it.
    const HourColumn& thirteen = mixed.columns[mixed.columns.size() - 2];
    EXPECT_DOUBLE_EQ(thirteen.codexHeight, 120.0 * 1'000'000 / 1'000'001);
    EXPECT_DOUBLE_EQ(thirteen.claudeHeight, 2) << "one token still shows";
    EXPECT_EQ(mixed.columns.back().hover, "14:00 \xC2\xB7 Claude Code 12K \xC2\xB7 Codex 0");
}

TEST(AgentsTokenCard, SubtitleCountsOpenProcesses)
{
    AgentTokens tokens;
    tokens.byProject[AgentKind::claudeCode]["k"] = 2130;
    // 2130 is shortened to 2K. The sessions counted are pids: one session with two pids reads "2
    // open sessions" below, in the plural, and zero takes the plural too.
    EXPECT_EQ(tokenCard(tokens, {session("a", AgentState::idle(), {1})}, 9).subtitle,
              "2K across 1 open session and any you closed");
    EXPECT_EQ(tokenCard(tokens, {session("a", AgentState::idle(), {1, 2})}, 9).subtitle,
              "2K across 2 open sessions and any you closed");
    EXPECT_EQ(tokenCard(tokens, {}, 9).subtitle, "2K across 0 open sessions and any you closed");
}

TEST(AgentsLimitsCard, RowsForEachWindow)
{
    CodexLimits limits;
    limits.plan = "plus";
    limits.asOf = now - 60;
    // A window holds the used percentage, its length in minutes and the reset time. 300 minutes
    // are 5 hours. The reset lies 95 minutes and 20 seconds ahead; the seconds are dropped,
    // leaving 1 h 35 m.
    CodexLimits::Window primary{42.4, 300, now + 95 * 60 + 20};
    // 10080 minutes are seven days, which is named "this week". The reset is 6060 minutes away: 4
    // days of 1440 and 300 more, so 4 d 5 h. From a day on, minutes are no longer shown.
    CodexLimits::Window weekly{91, 10080, now + (4 * 1440 + 5 * 60) * 60 + 20};
    LimitRow first = limitRow(limits, primary, now);
    EXPECT_EQ(first.title, "Codex Plus \xC2\xB7 5-hour window");
    EXPECT_EQ(first.used, "42% used");
    EXPECT_DOUBLE_EQ(first.barValue, 0.424);
    EXPECT_FALSE(first.barWarns);
    EXPECT_EQ(first.reset, "resets in 1 h 35 m");
    LimitRow second = limitRow(limits, weekly, now);
    EXPECT_EQ(second.title, "Codex Plus \xC2\xB7 this week");
    EXPECT_TRUE(second.barWarns);
    EXPECT_EQ(second.reset, "resets in 4 d 5 h");

    // A reset time equal to now already counts as past. The recorded 95 then says nothing about
    // the new window, so the bar is empty and does not warn.
    LimitRow reset = limitRow(limits, {95, 300, now}, now);
    EXPECT_EQ(reset.used, "\xE2\x80\x93");
    EXPECT_EQ(reset.barValue, 0);
    EXPECT_FALSE(reset.barWarns);
    EXPECT_EQ(reset.reset, "has reset since");

    // The warning starts at exactly 90 and compares the raw figure. 89.9 reads "90% used" after
    // rounding but does not warn. With no reset time the reset text is empty.
    EXPECT_TRUE(limitRow(limits, {90, 300, std::nullopt}, now).barWarns);
    LimitRow almost = limitRow(limits, {89.9, 300, std::nullopt}, now);
    EXPECT_FALSE(almost.barWarns);
    EXPECT_EQ(almost.used, "90% used");
    EXPECT_EQ(almost.reset, "");
    // 2880 minutes are exactly two days; the zero hours are still written out.
    EXPECT_EQ(limitRow(limits, {1, 300, now + 2880 * 60}, now).reset, "resets in 2 d 0 h");
    // Converting a double beyond the integer's range is undefined behaviour in C++, so such a
    // figure has to be caught before rounding and shows as a dash.
    EXPECT_EQ(limitRow(limits, {1e300, 300, now + 1e300}, now).used, "\xE2\x80\x93")
        << "no whole number holds it";
    limits.plan = std::nullopt;
    EXPECT_EQ(limitRow(limits, primary, now).title, "Codex \xC2\xB7 5-hour window");

    // Lengths are cut to whole days or hours: 10079 minutes are one short of seven days and read
    // "6-day". 45 minutes would cut to zero hours and read "1-hour" instead.
    for (auto [minutes, name] : std::vector<std::pair<std::int64_t, std::string>>{{1440, "1-day window"},
                                                                                  {45, "1-hour window"},
                                                                                  {10079, "6-day window"},
                                                                                  {20160, "14-day window"}})
        EXPECT_EQ(windowName(minutes), name);
}

TEST(AgentsLimitsCard, FootnoteNamesTheRecordOnlyWhenShown)
{
    // Ignores its argument, so the expected text depends on neither the time zone nor the record's
    // time.
    auto time = [](double) { return std::string("14:05"); };
    CodexLimits limits;
    const std::string generic = "Reads the records the agents keep on this Mac. Nothing is sent anywhere. "
                                "Experimental, and off by default.";
    EXPECT_EQ(limitsFootnote(false, limits, time), generic);
    // Shown but without limits there is no record to name, so the general text is used, just as
    // when the card is hidden.
    EXPECT_EQ(limitsFootnote(true, std::nullopt, time), generic);
    EXPECT_EQ(
        limitsFootnote(true, limits, time),
        "Read from the record Codex keeps on this Mac, last written at 14:05. Nothing is sent anywhere. "
        "Experimental, and off by default.");
}

} // namespace
} // namespace quorvel
