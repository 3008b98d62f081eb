#pragma once
// What the Ask screen shows beside the conversation itself: the safety badge of an answer, the source chips
// and the screen each leads to, the small chart's full scale and highlight band, the send button's state, the
// footnote and the questions given at launch. Qt-free; the screen's widgets draw these.

#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Ask/AskAnswer.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::askScreen {

// Widest the conversation's column and the composer grow, and the space between conversation rows.
inline constexpr double columnWidth = 760;
inline constexpr double rowSpacing = 18;
// Height of the chart in an answer, and of the strip of time labels under its plot area.
inline constexpr double chartHeight = 86;
inline constexpr double chartLabelStrip = 18;
// Narrowest a highlight band is drawn, so that a short span still shows.
inline constexpr double minimumBandWidth = 2;

// The safety badge of an answer: "Safe to quit" (ok), "Save first" (warn), "Leave it running" (mute).
struct Badge {
    std::string label;
    Tone tone = Tone::mute;
    friend bool operator==(const Badge&, const Badge&) = default;
};
std::optional<Badge> badge(const AskAnswer& answer);

// A source chip: the app icon of `iconPath` when the source has one, else `symbol`; a click opens `target`
// (and only switches the screen).
struct Chip {
    std::string label;
    std::optional<std::string> iconPath;
    std::string symbol;
    Screen target = Screen::overview;
    friend bool operator==(const Chip&, const Chip&) = default;
};
Chip chip(const AskSource& source);

// The chart's full scale: its largest value times 1.15, at least 1; 1.15 without points.
double fullScale(const AskChart& chart);

// The band behind the chart for its highlighted span, in the chart's own coordinates from its top-left
// corner; absent without a highlight.
struct Band {
    double x = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Band&, const Band&) = default;
};
std::optional<Band> highlightBand(const AskChart& chart, double width, double height);

// The chart card as one accessibility element: "title, peak".
std::string chartAccessibleLabel(const AskChart& chart);

// The send button: usable only with a question typed and no answer under way; dimmed to 40 % only while
// nothing is typed (a busy conversation alone does not dim it).
struct SendButton {
    bool enabled = false;
    double opacity = 1;
    friend bool operator==(const SendButton&, const SendButton&) = default;
};
SendButton sendButton(const std::string& draft, bool busy);

// The line under the composer: whether answers are reworded on this computer.
std::string footnote(bool rewriterAvailable);

// The questions of the "qv.ask" launch argument: split at every "|", empty pieces dropped, the rest as
// written (the conversation trims them). None without the argument.
std::vector<std::string> launchQuestions(const std::optional<std::string>& argument);

} // namespace quorvel::askScreen
