/*
 * Checks the wording the history screen shows for incidents, times, amounts, notes, legends and
 * subtitles. The functions take plain values and return text, so no widget or store is needed.
 * Clock, calendar and date formatting are passed in, which keeps the results independent of the
 * machine's time zone and language. The test of notes and legends changes one view step by step,
 * so its expectations depend on their order.
 */
#include "QuorvelApp/Screens/History/HistoryScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace historyScreen;

// 2026-03-05 12:00:00 UTC, a Thursday.
constexpr double thursdayNoon = 1'772'712'000;

// Only the two fields that the captions are tested on are set; the rest keep their defaults.
Incident incident(int source, int state)
{
    Incident made;
    made.source = source;
    made.state = state;
    return made;
}

TEST(HistoryScreenContent, Captions)
{
    EXPECT_EQ(caption(incident(0, 0)), "Normal background work.");
    EXPECT_EQ(caption(incident(0, 2)), "Worth a look at the time.");
    // The state picks the first sentence and a source of 1 adds the second, so both incidents with
    // state 0 begin alike.
    EXPECT_EQ(caption(incident(1, 0)),
              "Normal background work. From macOS's own log, before you installed Quorvel.");
    EXPECT_EQ(caption(incident(1, 1)), "A long, busy stretch. From macOS's own log, before you installed Quorvel.");
}

TEST(HistoryScreenContent, WhenReadsTodayYesterdayOrTheWeekday)
{
    const FixedOffsetCalendar utc(0);
    // Gives the UTC hour of the date, so 09:00 reads "t9".
    auto time = [](double date) { return "t" + std::to_string(static_cast<long long>(date) % 86400 / 3600); };
    // Returns "?" for anything in the last two days, so a weekday wrongly used for today or
    // yesterday would show in the text.
    auto weekday = [](double date) { return date < thursdayNoon - 2 * 86400 ? std::string("Mon") : std::string("?"); };
    EXPECT_EQ(when(thursdayNoon - 3 * 3600, thursdayNoon, utc, time, weekday), "Today t9");
    // 13 hours before noon is 23:00 the day before. Less than a day has passed, so the calendar
    // day decides and not the hours elapsed.
    EXPECT_EQ(when(thursdayNoon - 13 * 3600, thursdayNoon, utc, time, weekday), "Yesterday t23");
    EXPECT_EQ(when(thursdayNoon - 3 * 86400, thursdayNoon, utc, time, weekday), "Mon t12");
}

TEST(HistoryScreenContent, HoursAndEnergy)
{
    struct Case {
        double seconds;
        std::string text;
    };
    // Minutes round to the nearest, so 89 s is 1 and 90 s is 2. The unit is chosen from the
    // seconds before rounding, which is why 3599 s reads "60 min" and not "1.0 h".
    for (const Case& c : std::vector<Case>{{60, "1 min"}, {89, "1 min"}, {90, "2 min"}, {3599, "60 min"},
                                           {3600, "1.0 h"}, {5400, "1.5 h"}, {0, "0 min"}})
        EXPECT_EQ(hours(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(energy(0.4), "0%");
    EXPECT_EQ(energy(12.6), "13%");
    // A missing value gets a dash, which keeps it apart from a real value that rounds to 0%.
    EXPECT_EQ(energy(std::nullopt), "\u2013");
}

TEST(HistoryScreenContent, NotesLegendsAndSubtitle)
{
    HistoryView view;
    view.range = HistoryView::Range::days4;
    // The view starts exactly four days back, so the range counts as full and no "fills in"
    // sentence appears yet.
    view.from = thursdayNoon - 4 * 86400;
    view.to = thursdayNoon;
    view.all = {{view.from, 1}};
    view.metric = HistoryMetric::cpu;
    view.hasImportedDays = true;
    view.installedAt = 100;
    EXPECT_EQ(note(view), std::nullopt);
    EXPECT_EQ(legend(view), (std::vector<LegendItem>{{"All apps", true}}));
    view.appName = "Firefox";
    EXPECT_EQ(legend(view), (std::vector<LegendItem>{{"All apps", true}, {"Firefox", false}}));
    view.metric = HistoryMetric::memory;
    EXPECT_EQ(note(view), "macOS's own log doesn't keep this, so it starts when you installed Quorvel.");
    EXPECT_EQ(legend(view).front(), (LegendItem{"This Mac", true}));
    view.metric = HistoryMetric::heat;
    // Without imported days there is no earlier stretch to explain, so the sentence about macOS's
    // log goes.
    view.hasImportedDays = false;
    EXPECT_EQ(note(view), std::nullopt);
    view.metric = HistoryMetric::energy;
    EXPECT_EQ(note(view), "Energy your apps used, compared with the busiest stretch in this range.");

    // Gives the same text for every date, so the subtitles below test the words around it.
    auto format = [](double) { return std::string("Mon, Mar 2, 9:41 AM"); };
    EXPECT_EQ(subtitle(std::nullopt, format), "Reading your history\u2026");
    EXPECT_EQ(subtitle(view, format), "Mon, Mar 2, 9:41 AM to now");
    EXPECT_EQ(nothingStoodOut(HistoryView::Range::days4), "Nothing stood out in 4 days.");
    EXPECT_EQ(nothingStoodOut(HistoryView::Range::year), "Nothing stood out in a year.");

    // History shallower than the range: the subtitle says since when it is recorded, and the note says the line
    // fills in, after the measure's own sentence.
    view.from = thursdayNoon - 7200;
    EXPECT_EQ(subtitle(view, format), "Recorded since Mon, Mar 2, 9:41 AM, filling in to 4 days");
    view.from = thursdayNoon - 3600; // less than an hour recorded: the chart still shows the last hour
    EXPECT_EQ(subtitle(view, format), "The last hour, filling in to 4 days");
    EXPECT_EQ(note(view), "Energy your apps used, compared with the busiest stretch in this range. The line fills "
                          "in as Quorvel watches.");
    view.metric = HistoryMetric::cpu;
    // CPU has no sentence of its own, so the one about filling in stands alone.
    EXPECT_EQ(note(view), "The line fills in as Quorvel watches.");
    view.all.clear(); // the empty chart says so itself
    EXPECT_EQ(note(view), std::nullopt);
    // The key joins range, measure and a number, so a change in one of them gives a different key.
    EXPECT_EQ(loadKey(HistoryView::Range::days7, HistoryMetric::energy, 12), "days7-energy-12");
    ASSERT_EQ(ranges().size(), 4u);
    EXPECT_EQ(ranges().front().title, "4 Days");
    EXPECT_EQ(ranges().back().title, "1 Year");
}

} // namespace
} // namespace quorvel
