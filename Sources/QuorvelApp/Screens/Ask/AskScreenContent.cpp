/*
 * Works out, without any widget, the values that the Ask widgets draw. The functions keep no state
 * and do not depend on each other, so they can be called in any order. The message row takes its
 * badge and chips from here, the composer its send button state, and the screen its footnote and
 * launch questions.
 */
#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <variant>

namespace quorvel::askScreen {

std::optional<Badge> badge(const AskAnswer& answer)
{
    std::optional<std::string> label = answer.badgeLabel();
    // Both the kind and its label are needed; with either missing the answer shows no badge.
    if (!answer.badge || !label)
        return std::nullopt;
    switch (*answer.badge) {
    case AskAnswer::Badge::safe:
        return Badge{*label, Tone::ok};
    case AskAnswer::Badge::saveFirst:
        return Badge{*label, Tone::warn};
    case AskAnswer::Badge::leaveRunning:
        return Badge{*label, Tone::mute};
    }
    return std::nullopt;
}

Chip chip(const AskSource& source)
{
    // The symbol and target set here are placeholders that each branch below replaces; the last
    // branch takes every kind that is neither guide nor history.
    Chip made{source.label, source.bundlePath, "", Screen::overview};
    if (std::holds_alternative<AskSource::Guide>(source.kind)) {
        made.symbol = "book.closed";
        made.target = Screen::apps;
    } else if (std::holds_alternative<AskSource::History>(source.kind)) {
        made.symbol = "clock.arrow.circlepath";
        made.target = Screen::history;
    } else {
        made.symbol = "waveform.path.ecg";
        made.target = Screen::overview;
    }
    return made;
}

double fullScale(const AskChart& chart)
{
    if (chart.points.empty())
        return 1.15;
    double largest = 0;
    for (const SeriesPoint& point : chart.points)
        largest = std::max(largest, point.value);
    // A largest value of 50 gives 57.5, leaving headroom above the peak. A largest value of 0.2
    // would give 0.23 and is raised to 1, so tiny values do not fill the chart.
    return std::max(largest * 1.15, 1.0);
}

std::optional<Band> highlightBand(const AskChart& chart, double width, double height)
{
    if (!chart.highlight)
        return std::nullopt;
    // At least 1, so a chart whose ends coincide does not divide by zero. The highlight is cut to
    // the chart: with a chart from 0 to 100, a highlight from 90 to 120 and a width of 200, the
    // band starts at 180 and ends at 200.
    double span = std::max(chart.to - chart.from, 1.0);
    double x = width * std::max(chart.highlight->from - chart.from, 0.0) / span;
    double end = width * std::min(chart.highlight->to - chart.from, span) / span;
    return Band{x, std::max(end - x, minimumBandWidth), height - chartLabelStrip};
}

std::string chartAccessibleLabel(const AskChart& chart)
{
    return chart.title + ", " + chart.peak;
}

SendButton sendButton(const std::string& draft, bool busy)
{
    bool typed = !AskText::trimmed(draft).empty();
    return {typed && !busy, typed ? 1.0 : 0.4};
}

std::string footnote(bool rewriterAvailable)
{
    if (rewriterAvailable)
        return tr("Answers come from your Mac's own data and Quorvel's process guide. Runs on this Mac with "
                  "Apple Intelligence.");
    return tr("Answers come from your Mac's own data and Quorvel's process guide. Apple Intelligence isn't "
              "available on this Mac, so answers come without the conversational touch.");
}

std::vector<std::string> launchQuestions(const std::optional<std::string>& argument)
{
    std::vector<std::string> questions;
    if (!argument)
        return questions;
    std::string::size_type start = 0;
    // For "a||b" the pieces are "a", an empty one that is skipped, and "b". The last piece sets
    // `bar` to the size, so `start` ends one past it and the loop stops.
    while (start <= argument->size()) {
        std::string::size_type bar = argument->find('|', start);
        if (bar == std::string::npos)
            bar = argument->size();
        if (bar > start)
            questions.push_back(argument->substr(start, bar - start));
        start = bar + 1;
    }
    return questions;
}

} // namespace quorvel::askScreen
