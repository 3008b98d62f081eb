#pragma once
// What the AI Agents screen says: its subtitle, header, table cells and the two cards' figures, from the
// sessions and token figures of the last refresh. Free of Qt so every rule is tested as a plain function.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Agents/AgentSession.hpp"
#include "QuorvelCore/Agents/AgentTokens.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::agentsScreen {

// Clock texts in the user's locale and zone; injected so tests pin them.
struct ClockTexts {
    std::function<std::string(double)> shortTime; // "14:05"
    std::function<std::string(double)> weekday;   // "Tue"
    std::function<bool(double, double)> sameDay;  // whether two moments fall on the same local day
};

std::vector<const AgentSession*> waiting(const std::vector<AgentSession>& sessions);

std::string subtitle(const std::vector<AgentSession>& sessions, bool loaded);

struct Header {
    enum class Glyph { waiting, calm, nothing };
    Glyph glyph = Glyph::nothing;
    // The circle is green only once the app has data; before that a calm list stays grey.
    bool glyphLit = false;
    std::string symbol;
    std::string word;
    std::string headline;
    std::string detail;
    // "Open in …", shown when the waiting session's app is known.
    std::optional<std::string> button;
    std::optional<std::int32_t> buttonPID;
};

Header header(const std::vector<AgentSession>& sessions, bool loaded, double now);

// "just now" under 50 seconds, else "5 minutes ago".
std::string ago(double then, double now);
// The time alone today, else the weekday and the time.
std::string startedText(double started, double now, const ClockTexts& clock);

struct StateCell {
    std::string text;
    Tone tone = Tone::mute;
    friend bool operator==(const StateCell&, const StateCell&) = default;
};
StateCell stateCell(const AgentState& state);

struct Row {
    std::string id;
    std::string agent;
    // "3 open" when the session has two or more processes.
    std::optional<std::string> openCount;
    std::string project;
    StateCell state;
    std::string started;
    std::string cpu;
    std::string memory;
    std::string tokens;
    // Hover help of the tokens cell, when the session has no tokens today.
    std::optional<std::string> tokensHelp;
    std::optional<std::string> openIn;
    std::string folder;
    friend bool operator==(const Row&, const Row&) = default;
};
std::vector<Row> rows(const std::vector<AgentSession>& sessions, double now, const ClockTexts& clock);
std::string emptyTableText(bool loaded);

// The token card: the hours shown, each with its two stacked segments.
struct HourColumn {
    int hour = 0;
    std::int64_t claude = 0;
    std::int64_t codex = 0;
    double claudeHeight = 0; // points, of at most 120
    double codexHeight = 0;
    std::string label;         // "Now" or "14"
    std::string accessibility; // "14 o'clock: 12K tokens"
    std::string hover;         // empty for an hour without tokens
};
struct TokenCard {
    std::string subtitle;
    std::vector<HourColumn> columns;
    std::int64_t scale = 1;
    std::string topLabel;
    std::string halfLabel;
    bool gridVisible = false;
};
TokenCard tokenCard(const AgentTokens& tokens, const std::vector<AgentSession>& sessions, int currentHour);

// The plan-limits card: one row per Codex usage window.
struct LimitRow {
    std::string title; // "Codex Plus · 5-hour window"
    std::string used;  // "42% used" or "–"
    double barValue = 0;
    bool barWarns = false;
    std::string reset; // "resets in 1 h 35 m", "has reset since" or empty
};
LimitRow limitRow(const CodexLimits& limits, const CodexLimits::Window& window, double now);
std::string windowName(std::int64_t minutes);
std::string limitsFootnote(bool showLimits, const std::optional<CodexLimits>& limits,
                           const std::function<std::string(double)>& shortTime);

} // namespace quorvel::agentsScreen
