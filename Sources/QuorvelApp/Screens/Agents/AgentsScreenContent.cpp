/*
 * Turns the sessions, token counts and plan limits of a refresh into the words, bar heights and
 * flags that the screen draws. The current moment and the locale's clock texts are passed in, and
 * no result depends on an earlier call. The header and the subtitle both start from the list of
 * waiting sessions, while the table is built session by session. The token card works in two
 * steps, first choosing the hours and their common scale, then sizing the columns by it. A limit
 * row first settles whether its window has already reset, since that decides whether the recorded
 * usage still counts.
 */
#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace quorvel::agentsScreen {

namespace {

constexpr const char* middleDot = " \xC2\xB7 ";
constexpr const char* enDash = "\xE2\x80\x93";

bool isWaiting(const AgentSession& session)
{
    return session.state.kind == AgentState::Case::waitingForYou;
}

// Counts processes, not entries: two sessions with one and three process ids give 4. The subtitle
// and the token card use this number as their count of sessions, so it can be higher than the
// number of table rows.
std::size_t processCount(const std::vector<AgentSession>& sessions)
{
    std::size_t count = 0;
    for (const AgentSession& session : sessions)
        count += session.pids.size();
    return count;
}

std::uint64_t memorySum(const std::vector<AgentSession>& sessions)
{
    std::uint64_t sum = 0;
    for (const AgentSession& session : sessions)
        sum += session.memory;
    return sum;
}

// Completes the header's detail when at least one session waits. The waiting count includes the
// session the headline names, so 4 waiting gives "3 more". With one waiting, the sentence speaks
// of the other sessions, and it is empty when there are none.
std::string countSentence(std::size_t waitingCount, std::size_t sessionCount)
{
    if (waitingCount >= 3)
        return trf("%lld more are waiting too.", static_cast<long long>(waitingCount - 1));
    if (waitingCount == 2)
        return tr("1 more is waiting too.");
    if (sessionCount == 2)
        return tr("The other one is working or idle.");
    if (sessionCount >= 3)
        return tr("The others are working or idle.");
    return {};
}

// A percentage for people, whole, halves away from zero; "–" for what no whole number can hold.
std::optional<long long> roundedPercent(double value)
{
    double rounded = std::round(value);
    // Converting a double outside the range of long long is undefined, so NaN, infinities and
    // anything from 9.0e18 up, just short of that range's end, are turned away first. An ordinary
    // 87.5 becomes 88.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.0e18)
        return std::nullopt;
    return static_cast<long long>(rounded);
}

// The scale fills 120 points, and it must be at least 1. With a scale of 60000, 15000 tokens give
// 30 points; 300 would give 0.6 and are raised to 2 so that the segment can still be seen. No
// tokens means no segment.
double segmentHeight(std::int64_t tokens, std::int64_t scale)
{
    if (tokens < 1)
        return 0;
    return std::max(static_cast<double>(tokens) * 120.0 / static_cast<double>(scale), 2.0);
}

std::int64_t at(const std::map<int, std::int64_t>& hours, int hour)
{
    auto found = hours.find(hour);
    return found == hours.end() ? 0 : found->second;
}

// "plus" → "Plus": the first character in upper case (a whole code point), the rest as written.
std::string firstLetterUpper(const std::string& text)
{
    if (text.empty())
        return text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t end = 0;
    UChar32 first = 0;
    // Moves end past the first code point, which may be several bytes long, so the rest can be
    // copied from there. Malformed UTF-8 gives a negative value, and the text is then returned as
    // it came.
    U8_NEXT(bytes, end, length, first);
    if (first < 0)
        return text;
    std::string upper;
    // u_toupper maps one code point to one code point, so a letter whose capital form needs two,
    // such as "ß", stays as it is.
    icu::UnicodeString(u_toupper(first)).toUTF8String(upper);
    return upper + text.substr(static_cast<size_t>(end));
}

} // namespace

// The pointers lead into the caller's vector and are good only while it is unchanged. The order is
// kept, so the front one is the session that the header names and its button opens.
std::vector<const AgentSession*> waiting(const std::vector<AgentSession>& sessions)
{
    std::vector<const AgentSession*> found;
    for (const AgentSession& session : sessions)
        if (isWaiting(session))
            found.push_back(&session);
    return found;
}

std::string subtitle(const std::vector<AgentSession>& sessions, bool loaded)
{
    if (!loaded)
        return tr("Looking for agents");
    std::size_t count = processCount(sessions);
    std::string text = count == 1 ? tr("1 session") : trf("%lld sessions", static_cast<long long>(count));
    std::size_t waitingCount = waiting(sessions).size();
    if (waitingCount > 0)
        text += middleDot + trf("%lld waiting for you", static_cast<long long>(waitingCount));
    return text;
}

Header header(const std::vector<AgentSession>& sessions, bool loaded, double now)
{
    Header header;
    auto waitingSessions = waiting(sessions);
    // The glyph and word follow the sessions even before the app has data, whereas the headline
    // and detail below wait for it. A session already waiting then shows "Waiting for you" above
    // "Looking for AI agents."
    if (!waitingSessions.empty()) {
        header.glyph = Header::Glyph::waiting;
        header.glyphLit = true;
        header.symbol = "bubble.left";
        header.word = tr("Waiting for you");
    } else if (!sessions.empty()) {
        header.glyph = Header::Glyph::calm;
        header.glyphLit = loaded;
        header.symbol = "checkmark";
        header.word = tr("Nothing needs you");
    } else {
        header.symbol = "moon.zzz";
        header.word = tr("Nothing open");
    }

    if (!loaded) {
        header.headline = tr("Looking for AI agents.");
        header.detail = tr("Quorvel recognises Claude Code and Codex.");
    } else if (!waitingSessions.empty()) {
        // From here the texts are about the first waiting session; the others appear only in the
        // count sentence.
        const AgentSession& first = *waitingSessions.front();
        header.headline = trf("%@ is waiting for you in %@.", agentName(first.kind), first.project);
        header.detail = first.state.since ? trf("It finished its turn %@.", ago(*first.state.since, now))
                                          : tr("It finished its turn.");
        std::string count = countSentence(waitingSessions.size(), sessions.size());
        if (!count.empty())
            header.detail += " " + count;
    } else if (sessions.empty()) {
        header.headline = tr("No AI agents are running.");
        header.detail =
            tr("When you start Claude Code or Codex in a project, it shows up here with what it is doing "
               "and what it costs your Mac.");
    } else {
        auto working = std::count_if(sessions.begin(), sessions.end(), [](const AgentSession& s) {
            return s.state.kind == AgentState::Case::working;
        });
        // The sum covers the idle sessions as well as the working ones.
        std::string memory = Format::memory(memorySum(sessions));
        if (working > 0) {
            header.headline = working == 1 ? tr("1 agent is working. None needs you.")
                                           : trf("%lld agents are working. None needs you.",
                                                 static_cast<long long>(working));
            header.detail = trf("Together they use %@ of memory.", memory);
        } else {
            header.headline = sessions.size() == 1 ? tr("1 agent is open and idle.")
                                                   : trf("%lld agents are open and idle.",
                                                         static_cast<long long>(sessions.size()));
            header.detail = trf(
                "Together they hold %@ of memory. Closing the ones you're done with gives it back.", memory);
        }
    }

    // Only the first waiting session is considered, to match the headline. If its app isn't known
    // there is no button, even when a later waiting session has one.
    if (!waitingSessions.empty() && waitingSessions.front()->openedInPID) {
        header.button = trf("Open in %@", waitingSessions.front()->openedIn);
        header.buttonPID = waitingSessions.front()->openedInPID;
    }
    return header;
}

std::string ago(double then, double now)
{
    double seconds = now - then;
    // A moment later than now gives a negative difference and also reads "just now".
    if (seconds < 50)
        return tr("just now");
    return trf("%@ ago", Format::duration(seconds));
}

std::string startedText(double started, double now, const ClockTexts& clock)
{
    std::string time = clock.shortTime(started);
    if (clock.sameDay(started, now))
        return time;
    return clock.weekday(started) + " " + time;
}

StateCell stateCell(const AgentState& state)
{
    switch (state.kind) {
    case AgentState::Case::waitingForYou:
        return {tr("Waiting for you"), Tone::warn};
    case AgentState::Case::working:
        return {tr("Working"), Tone::info};
    case AgentState::Case::idle:
        // Idle leaves the switch and shares the return below, so a value outside the named cases
        // would also read as idle.
        break;
    }
    return {tr("Idle"), Tone::mute};
}

// Gives one row per session in the order received; the screen relies on this to pair rows with
// sessions by index.
std::vector<Row> rows(const std::vector<AgentSession>& sessions, double now, const ClockTexts& clock)
{
    std::vector<Row> built;
    built.reserve(sessions.size());
    for (const AgentSession& session : sessions) {
        Row row;
        row.id = session.id;
        row.agent = agentName(session.kind);
        if (session.pids.size() >= 2)
            row.openCount = trf("%lld open", static_cast<long long>(session.pids.size()));
        row.project = session.project;
        row.state = stateCell(session.state);
        row.started = session.started ? startedText(*session.started, now, clock) : enDash;
        row.cpu = Format::percent(session.cpuOfOneCore, true);
        row.memory = Format::memory(session.memory);
        // Tests whether there is a count, not its size: a count of zero is still formatted as a
        // number, and only a missing one gets the dash and the help text.
        if (session.tokensToday) {
            row.tokens = Format::tokens(*session.tokensToday);
        } else {
            row.tokens = enDash;
            row.tokensHelp =
                tr("This session hasn't written to its log today, or keeps it somewhere Quorvel doesn't "
                   "know.");
        }
        if (session.openedInPID)
            row.openIn = trf("Open in %@", session.openedIn);
        row.folder = session.folder;
        built.push_back(std::move(row));
    }
    return built;
}

std::string emptyTableText(bool loaded)
{
    return loaded ? tr("No Claude Code or Codex session is open.") : tr("Looking\xE2\x80\xA6");
}

TokenCard tokenCard(const AgentTokens& tokens, const std::vector<AgentSession>& sessions, int currentHour)
{
    // hoursOf returns a reference, so an agent without figures needs an empty map that outlives
    // the call.
    static const std::map<int, std::int64_t> none;
    auto hoursOf = [&](AgentKind kind) -> const std::map<int, std::int64_t>& {
        auto found = tokens.byHour.find(kind);
        return found == tokens.byHour.end() ? none : found->second;
    };
    const auto& claude = hoursOf(AgentKind::claudeCode);
    const auto& codex = hoursOf(AgentKind::codex);
    // The maps are sorted by hour, so begin is the first hour with an entry. An agent without
    // entries counts as starting now.
    int earliest = std::min(claude.empty() ? currentHour : claude.begin()->first,
                            codex.empty() ? currentHour : codex.begin()->first);
    // Shows 7 to 12 hours, reaching back to the first entry within those limits. At hour 15, a
    // first entry at 9 or later starts the card at 9, one at 6 starts it at 6, and one at 2 starts
    // it at 4. Early in the day it starts at 0, so hour 3 has four columns.
    int first = std::max(0, std::max(currentHour - 11, std::min(currentHour - 6, earliest)));

    TokenCard card;
    // The scale is the largest hourly sum of both agents, because their segments are stacked. It
    // needs its own loop, as a column's height can't be known before the last hour has been seen.
    // It begins at 1, which keeps segmentHeight from dividing by zero on a day without tokens.
    for (int hour = first; hour <= currentHour; ++hour)
        card.scale = std::max(card.scale, saturatingAdd(at(claude, hour), at(codex, hour)));
    for (int hour = first; hour <= currentHour; ++hour) {
        HourColumn column;
        column.hour = hour;
        column.claude = at(claude, hour);
        column.codex = at(codex, hour);
        column.claudeHeight = segmentHeight(column.claude, card.scale);
        column.codexHeight = segmentHeight(column.codex, card.scale);
        column.label = hour == currentHour ? tr("Now") : std::to_string(hour);
        std::int64_t sum = saturatingAdd(column.claude, column.codex);
        column.accessibility =
            trf("%lld o'clock: %@ tokens", static_cast<long long>(hour), Format::tokens(sum));
        if (sum >= 1)
            column.hover = trf("%lld:00 · Claude Code %@ · Codex %@", static_cast<long long>(hour),
                               Format::tokens(column.claude), Format::tokens(column.codex));
        card.columns.push_back(std::move(column));
    }

    // The total is taken from the token figures and not added up from the columns, so it doesn't
    // depend on which hours are shown.
    std::int64_t total = tokens.total();
    std::size_t open = processCount(sessions);
    if (total == 0)
        card.subtitle = tr("None yet");
    else if (open == 1)
        card.subtitle = trf("%@ across 1 open session and any you closed", Format::tokens(total));
    else
        card.subtitle = trf("%@ across %lld open sessions and any you closed", Format::tokens(total),
                            static_cast<long long>(open));
    card.topLabel = Format::tokens(card.scale);
    // Whole-number division, so a scale of 1 gives 0 here; with no tokens at all the grid is
    // switched off below.
    card.halfLabel = Format::tokens(card.scale / 2);
    card.gridVisible = total != 0;
    return card;
}

// Parts of an hour or day are dropped: 300 minutes is a 5-hour window, 90 a 1-hour one and 2000 a
// 1-day one. Anything under an hour is called 1 hour. Exactly 10080 minutes, seven days, reads
// "this week".
std::string windowName(std::int64_t minutes)
{
    if (minutes < 1440)
        return trf("%lld-hour window", static_cast<long long>(minutes >= 60 ? minutes / 60 : 1));
    if (minutes == 10080)
        return tr("this week");
    return trf("%lld-day window", static_cast<long long>(minutes / 1440));
}

LimitRow limitRow(const CodexLimits& limits, const CodexLimits::Window& window, double now)
{
    LimitRow row;
    // A reset at this very moment counts as past. The recorded usage then belongs to a window that
    // has ended, so the figure becomes a dash, the bar is empty and there is no warning.
    bool hasReset = window.resetsAt && *window.resetsAt <= now;
    std::string plan = "Codex";
    if (limits.plan) {
        plan = trf("Codex %@", firstLetterUpper(*limits.plan));
    }
    row.title = plan + middleDot + windowName(window.minutes);
    auto percent = roundedPercent(window.usedPercent);
    row.used = hasReset || !percent ? enDash : trf("%lld%% used", *percent);
    // The bar takes a fraction, so 42 percent becomes 0.42. A value over 100 isn't capped here and
    // gives more than 1.
    row.barValue = hasReset || !std::isfinite(window.usedPercent) ? 0 : window.usedPercent / 100.0;
    row.barWarns = !hasReset && window.usedPercent >= 90;
    if (hasReset) {
        row.reset = tr("has reset since");
    } else if (window.resetsAt) {
        // Part minutes are dropped, so 90 seconds left counts as 1 minute. With no reset time,
        // neither branch runs and the text stays empty.
        double minutes = std::trunc((*window.resetsAt - now) / 60.0);
        // Minutes beyond any whole number a person would read are held at a century.
        std::int64_t n = static_cast<std::int64_t>(std::min(minutes, 100.0 * 366 * 1440));
        // Under two days the time left is written by Format::timeLeft, beyond that as days and
        // hours: 3000 minutes is 2 d 2 h, with leftover minutes dropped.
        if (n < 2880)
            row.reset = trf("resets in %@", Format::timeLeft(n));
        else
            row.reset = trf("resets in %lld d %lld h", static_cast<long long>(n / 1440),
                            static_cast<long long>((n % 1440) / 60));
    }
    return row;
}

std::string limitsFootnote(bool showLimits, const std::optional<CodexLimits>& limits,
                           const std::function<std::string(double)>& shortTime)
{
    // The time of the last record is read only when there are limits to take it from and they are
    // switched on; otherwise the general sentence is used and shortTime isn't called.
    if (showLimits && limits)
        return trf(
            "Read from the record Codex keeps on this Mac, last written at %@. Nothing is sent anywhere. "
            "Experimental, and off by default.",
            shortTime(limits->asOf));
    return tr(
        "Reads the records the agents keep on this Mac. Nothing is sent anywhere. Experimental, and off by "
        "default.");
}

} // namespace quorvel::agentsScreen
