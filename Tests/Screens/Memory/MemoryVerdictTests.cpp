/*
 * Feeds counted minutes of normal, warning and critical pressure, plus the pressure right now, to
 * the verdict and compares the header it returns. Below 180 recorded minutes the text says
 * watching has just begun, below 1440 it adds a green percentage so far, and from 1440 on it
 * judges the need for memory. The title describes the present until that full day is reached; the
 * status word describes it at any amount of history.
 */
#include "QuorvelApp/Screens/Memory/MemoryVerdict.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(MemoryVerdict, AnswersFromTheRecordedMinutes)
{
    const std::string justStarted = "Whether you need more memory takes a few days of your normal use to answer. "
                                    "Quorvel has only just started watching.";
    struct Case {
        const char* name;
        PressureMinutes minutes;
        MemoryPressure now;
        std::string title;
        std::string detail;
    };
    // Most rows sit on or next to a limit. From 1440 minutes on, more than 1% critical or less
    // than 80% green asks for more memory, 80% green is close to the limit, and 95% green is
    // enough. Limits are compared before rounding: 1599 of 2000 is 79.95%, which prints as 80% yet
    // gets the stronger verdict. Critical minutes count as tight in the text, and long spells are
    // given in rounded hours: 400 minutes is 6.67, so about 7.
    const std::vector<Case> cases = {
        {"no history", {0, 0, 0}, MemoryPressure::normal, "Memory is fine right now.", justStarted},
        {"179 minutes", {179, 0, 0}, MemoryPressure::warning, "Memory is getting tight right now.", justStarted},
        {"180 minutes, plainly rounded even when tight", {179, 1, 0}, MemoryPressure::critical,
         "Your Mac is out of memory right now.",
         "Whether you need more memory takes a few days of your normal use to answer. So far pressure has been green "
         "99% of the time."},
        {"1439 minutes still describe the present", {1430, 9, 0}, MemoryPressure::normal,
         "Memory is fine right now.",
         "Whether you need more memory takes a few days of your normal use to answer. So far pressure has been green "
         "99% of the time."},
        {"a full day, all green", {1440, 0, 0}, MemoryPressure::normal, "You don't need more memory.",
         "Pressure stayed green for the whole of the last 7 days."},
        {"10 tight minutes in 2000: 99, not 100", {1990, 10, 0}, MemoryPressure::normal,
         "You don't need more memory.",
         "Pressure stayed green 99% of the last 7 days. It was tight for 10 minutes in total."},
        {"exactly 1% critical is not enough on its own", {1980, 0, 20}, MemoryPressure::normal,
         "You don't need more memory.",
         "Pressure stayed green 99% of the last 7 days. It was tight for 20 minutes in total."},
        {"just over 1% critical", {1979, 0, 21}, MemoryPressure::normal, "More memory would help.",
         "Pressure was green only 99% of the last 7 days. It was tight for 21 minutes, and that is when a Mac feels "
         "slow. Keeping fewer apps open helps too."},
        {"green exactly 80%", {1600, 400, 0}, MemoryPressure::normal, "You're close to this Mac's limit.",
         "Pressure stayed green 80% of the last 7 days and was tight for about 7 hours. It copes, with little room "
         "to spare."},
        {"green under 80%", {1599, 401, 0}, MemoryPressure::normal, "More memory would help.",
         "Pressure was green only 80% of the last 7 days. It was tight for about 7 hours, and that is when a Mac "
         "feels slow. Keeping fewer apps open helps too."},
        {"green exactly 95%", {1900, 100, 0}, MemoryPressure::normal, "You don't need more memory.",
         "Pressure stayed green 95% of the last 7 days. It was tight for about 2 hours in total."},
    };
    for (const Case& c : cases) {
        // The range phrase is handed in and appears word for word in the detail, so it must fit
        // after "of the".
        const PartHeaderContent header = MemoryVerdict(c.minutes, c.now, "last 7 days").header();
        EXPECT_EQ(header.title, c.title) << c.name;
        // The case name is printed on failure, since the loop shares one line for the whole table.
        EXPECT_EQ(header.detail, c.detail) << c.name;
    }
}

TEST(MemoryVerdict, TheStatusFollowsThePresent)
{
    // Green for 1000 of 1700 minutes, about 59%, so the long-term title asks for more memory while
    // the present pressure reads normal.
    const PressureMinutes tight{1000, 600, 100};
    EXPECT_EQ(MemoryVerdict(tight, MemoryPressure::normal, "last 7 days").header().title, "More memory would help.");
    // The minutes stay fixed and only the present pressure varies, so a change of word or tone can
    // come from nothing else.
    for (auto [now, word, tone] : {std::tuple{MemoryPressure::normal, "Normal", Tone::ok},
                                   std::tuple{MemoryPressure::warning, "Getting tight", Tone::warn},
                                   std::tuple{MemoryPressure::critical, "Out of room", Tone::bad}}) {
        const PartHeaderContent header = MemoryVerdict(tight, now, "last 7 days").header();
        EXPECT_EQ(header.status, word);
        EXPECT_EQ(header.tone, tone);
    }
    EXPECT_EQ(MemoryVerdict::greenFigure(99.4, 3), "99");
    // With no tight minutes 99.5 may round up to 100. With 10 tight minutes the table above
    // expects 99 for the same share, so that the text never claims a fully green week beside a
    // count of tight minutes.
    EXPECT_EQ(MemoryVerdict::greenFigure(99.5, 0), "100");
}

} // namespace
} // namespace quorvel
