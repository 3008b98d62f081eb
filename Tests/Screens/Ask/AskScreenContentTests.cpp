/*
 * Checks the functions that turn Ask data into what the screen shows, without building a widget:
 * badges, source chips, chart scale, highlight band, send button and launch questions. Many cases
 * sit in tables whose rows pair an input with its whole expected value, so a new case is one more
 * row. The tests share no state; the chart cases get their input from chartOver().
 */
#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace askScreen;

// Title and peak are fixed because the accessible label is built from them; the scale and band
// cases vary only the time range, points and highlight.
AskChart chartOver(double from, double to, std::vector<SeriesPoint> points = {},
                   std::optional<AskChart::Range> highlight = std::nullopt)
{
    AskChart chart;
    chart.title = "CPU yesterday";
    chart.peak = "Peak 84%";
    chart.from = from;
    chart.to = to;
    chart.points = std::move(points);
    chart.highlight = highlight;
    return chart;
}

TEST(AskScreenContent, BadgesChipsAndTheirScreens)
{
    // Both sides are optional, so the last row can state that an answer without a badge shows
    // none.
    struct BadgeCase {
        std::optional<AskAnswer::Badge> badge;
        std::optional<Badge> shown;
    };
    for (const BadgeCase& c : {
             BadgeCase{AskAnswer::Badge::safe, Badge{"Safe to quit", Tone::ok}},
             BadgeCase{AskAnswer::Badge::saveFirst, Badge{"Save first", Tone::warn}},
             BadgeCase{AskAnswer::Badge::leaveRunning, Badge{"Leave it running", Tone::mute}},
             BadgeCase{std::nullopt, std::nullopt},
         }) {
        AskAnswer answer;
        answer.badge = c.badge;
        EXPECT_EQ(badge(answer), c.shown);
    }

    // The chip's icon and target screen follow from the kind of source, while label and detail
    // pass through unchanged: both Guide rows differ in text yet share icon and screen.
    struct ChipCase {
        AskSource source;
        Chip chip;
    };
    for (const ChipCase& c : {
             ChipCase{{AskSource::Guide{"journald"}, "Process guide", std::nullopt},
                      {"Process guide", std::nullopt, "book.closed", Screen::apps}},
             ChipCase{{AskSource::Guide{"firefox"}, "Firefox", "/usr/lib/firefox"},
                      {"Firefox", "/usr/lib/firefox", "book.closed", Screen::apps}},
             ChipCase{{AskSource::History{100, 200}, "History, yesterday", std::nullopt},
                      {"History, yesterday", std::nullopt, "clock.arrow.circlepath", Screen::history}},
             ChipCase{{AskSource::Now{}, "Right now", std::nullopt},
                      {"Right now", std::nullopt, "waveform.path.ecg", Screen::overview}},
         })
        EXPECT_EQ(chip(c.source), c.chip) << c.source.label;
}

TEST(AskScreenContent, ChartScaleAndHighlightBand)
{
    EXPECT_DOUBLE_EQ(fullScale(chartOver(0, 3600)), 1.15);
    // The top is the highest point plus 15%, but at least 1: 0.5 * 1.15 = 0.575 is raised to 1.0,
    // while 80 * 1.15 gives 92. Without points it is 1.15.
    EXPECT_DOUBLE_EQ(fullScale(chartOver(0, 3600, {{0, 0.5}, {60, 0.2}})), 1.0);
    EXPECT_DOUBLE_EQ(fullScale(chartOver(0, 3600, {{0, 40}, {60, 80}})), 92.0);

    struct Case {
        const char* name;
        AskChart chart;
        std::optional<Band> band;
    };
    // A start far from zero shows that positions are measured from the chart's start and not from
    // the absolute time.
    const double from = 1'000'000;
    for (const Case& c : {
             Case{"no highlight", chartOver(from, from + 3600), std::nullopt},
             Case{"a quarter in the middle",
                  chartOver(from, from + 3600, {}, AskChart::Range{from + 900, from + 1800}),
                  Band{100, 100, 68}},
             Case{"narrower than two points",
                  chartOver(from, from + 3600, {}, AskChart::Range{from + 900, from + 901}),
                  Band{100, 2, 68}},
             Case{"starting before the chart and ending after it",
                  chartOver(from, from + 3600, {}, AskChart::Range{from - 500, from + 9000}),
                  Band{0, 400, 68}},
             Case{"a chart of no time at all spans one second",
                  chartOver(from, from, {}, AskChart::Range{from, from + 10}), Band{0, 400, 68}},
         }) {
        SCOPED_TRACE(c.name);
        // In a chart 400 wide and 86 high, a highlight from 900 to 1800 of 3600 seconds starts at
        // 900 / 3600 * 400 = 100 and is 100 wide. One second would be about 0.11 wide, so it is
        // widened to 2. Parts outside the chart are cut off, and the height is 86 - 18 = 68.
        std::optional<Band> band = highlightBand(c.chart, 400, 86);
        // Stops this test on a mismatch, so the block below can read c.band whenever band is set.
        ASSERT_EQ(band.has_value(), c.band.has_value());
        if (band) {
            EXPECT_DOUBLE_EQ(band->x, c.band->x);
            EXPECT_DOUBLE_EQ(band->width, c.band->width);
            EXPECT_DOUBLE_EQ(band->height, c.band->height);
        }
    }
    EXPECT_EQ(chartAccessibleLabel(chartOver(0, 1)), "CPU yesterday, Peak 84%");
}

TEST(AskScreenContent, SendButtonFootnoteAndLaunchQuestions)
{
    struct SendCase {
        const char* name;
        std::string draft;
        bool busy;
        SendButton state;
    };
    // The dimming follows the draft alone, while enabling needs both a draft that isn't blank and
    // an idle conversation.
    for (const SendCase& c : {
             SendCase{"nothing typed", "", false, {false, 0.4}},
             SendCase{"spaces only", "   ", false, {false, 0.4}},
             SendCase{"a question", " Why? ", false, {true, 1.0}},
             SendCase{"a question while busy: disabled, not dimmed", "Why?", true, {false, 1.0}},
             SendCase{"nothing typed while busy", "", true, {false, 0.4}},
         })
        EXPECT_EQ(sendButton(c.draft, c.busy), c.state) << c.name;

    EXPECT_NE(footnote(false), footnote(true));
    EXPECT_NE(footnote(false).find("without the conversational touch"), std::string::npos);

    using Questions = std::vector<std::string>;
    EXPECT_EQ(launchQuestions(std::nullopt), Questions{});
    EXPECT_EQ(launchQuestions(""), Questions{});
    EXPECT_EQ(launchQuestions("|||"), Questions{});
    // Empty pieces between or after bars are dropped, so two questions remain of four pieces.
    EXPECT_EQ(launchQuestions("A||B|"), (Questions{"A", "B"}));
    EXPECT_EQ(launchQuestions("What is systemd-journald?|Is my memory enough?"),
              (Questions{"What is systemd-journald?", "Is my memory enough?"}));
    // Pieces are not trimmed here; a blank one is dropped by the conversation.
    EXPECT_EQ(launchQuestions(" A | "), (Questions{" A ", " "}));
}

} // namespace
} // namespace quorvel
