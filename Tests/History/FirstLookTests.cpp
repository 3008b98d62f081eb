/*
 * Checks the summary made from imported history: the points of its curve, the numbered markers on
 * it and the findings in words. The tests that build one fill a store through importedStore, pass
 * it to FirstLook::build with an end time, four cores, a UTC calendar and a fake clock, and
 * compare exact texts. Times are offsets from T0, so the weekday and part of day in a text can be
 * worked out from the hours. The part-of-day wording is also tested alone, with shifted calendars.
 */
#include "HistoryTestSupport.hpp"

#include "QuorvelCore/History/FirstLook.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

constexpr double T0 = 1699920000; // a Tuesday, 00:00 UTC
const FixedOffsetCalendar utc;

// The state also picks the rule. The length is in minutes: a start of T0 + 3600 with 10 minutes
// ends at T0 + 4200.
Incident incident(double start, double minutes, int state, std::optional<std::string> appKey,
                  std::string title, std::optional<double> peak = std::nullopt)
{
    Incident i;
    i.start = start;
    i.end = start + minutes * 60;
    i.state = state;
    i.rule = state ? "cpuCulprit" : "normalBusy.macos";
    i.appKey = std::move(appKey);
    i.title = std::move(title);
    i.peakValue = peak;
    i.source = 1;
    return i;
}

// Imported days from T0: `buckets` half-hours with CPU, Mail and macOS energy, and the given incidents.
std::unique_ptr<HistoryStore> importedStore(double until, int buckets, std::vector<Incident> incidents = {},
                                            std::int64_t mailEnergy = 295, std::int64_t macosEnergy = 705)
{
    auto store = memoryStore();
    std::vector<MinuteSample> minutes;
    // Twelve buckets reach only to 06:00 on the first day, however late `until` is, so later
    // incidents lie beyond the end of the curve.
    for (int b = 0; b < buckets; ++b)
        minutes.push_back(minute("macos", std::int64_t(T0) + b * 1800, 360'000'000'000, 1)); // 20 % of 1 core
    // Mail falls into the first half-hour together with macOS. The default energies add up to 1000
    // mJ, so Mail's 295 is 29.5 %.
    auto mail = minute("com.example.mail", std::int64_t(T0), 1'000'000'000, 1);
    mail.energyMJ = mailEnergy;
    // Only the first macOS row gets energy, so `buckets` must be at least 1.
    minutes[0].energyMJ = macosEnergy;
    minutes.push_back(mail);
    AppRecord macos{"macos", "macOS", "macos", {}};
    AppRecord mailApp{"com.example.mail", "Mail", "app", "/apps/mail.desktop"};
    // A true result from write is an error, passed on to the test as a null store.
    if (store->write({macos, mailApp}, minutes, incidents, {}, until))
        return nullptr;
    store->setMeta("powerlog_from", std::to_string(std::int64_t(T0)));
    store->setMeta("powerlog_until", std::to_string(std::int64_t(until)));
    return store;
}

} // namespace

TEST(FirstLook, NothingWithoutADayOfImportedHistory)
{
    FakeClock clock(0, T0 + 3 * 86400);
    auto store = importedStore(T0 + 86400, 12);
    ASSERT_TRUE(store);
    // One full day with 12 points is just enough. The refusals below each fall short of that
    // somewhere.
    auto look = FirstLook::build(*store, T0 + 86400, 4, utc, clock);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->points.size(), 12u);
    // Point 0 would not be exactly 5: it also holds Mail's one second, 361 s in all.
    EXPECT_DOUBLE_EQ(look->points[1].cpuPercent, 5); // 360 s in 1800 s of four cores
    EXPECT_EQ(look->days(), 1);
    // The end passed in counts by itself: the stored metadata still spans a full day here.
    EXPECT_EQ(FirstLook::build(*store, T0 + 86399, 4, utc, clock), std::nullopt);
    EXPECT_EQ(FirstLook::build(*importedStore(T0 + 86400, 11), T0 + 86400, 4, utc, clock), std::nullopt);

    store->setMeta("powerlog_until", "0");
    EXPECT_EQ(FirstLook::build(*store, T0 + 86400, 4, utc, clock), std::nullopt);
    EXPECT_EQ(FirstLook::build(*memoryStore(), T0 + 86400, 4, utc, clock), std::nullopt);
}

TEST(FirstLook, MarkersAndFindings)
{
    const double until = T0 + 2 * 86400;
    FakeClock clock(0, until + 60);
    // The incidents at 17:00 on Tuesday and 06:00 on Wednesday are 13 hours apart, so both can be
    // marked. The one at 20:00 is only three hours from the first of them.
    auto store = importedStore(
        until, 12,
        {
            incident(T0 + 3600, 10, 0, "macos", "mds was busy for 10 minutes"),
            incident(T0 + 17 * 3600, 15, 1, "com.example.mail", "Mail worked hard for 15 minutes", 150),
            incident(T0 + 20 * 3600, 10, 1, "com.example.mail", "Mail worked hard for 10 minutes", 100),
            // Its key was never stored, so it reads back without app: a part of macOS, not the catch-all.
            incident(T0 + 30 * 3600, 20, 0, "macos.Spotlight", "Spotlight indexed your files for 20 minutes"),
        });
    ASSERT_TRUE(store);
    auto look = FirstLook::build(*store, until, 4, utc, clock);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->days(), 2);
    // The two heaviest more than six hours apart, in time order.
    ASSERT_EQ(look->markers.size(), 2u);
    // Ids start at 1 in time order, and the findings quote them as "Marked 1 above".
    EXPECT_EQ(look->markers[0].id, 1);
    EXPECT_EQ(look->markers[0].caption, "Mail on Tuesday evening");
    EXPECT_EQ(look->markers[1].caption, "macOS on Wednesday morning");
    EXPECT_EQ(look->markers[0].date, T0 + 5 * 3600 + 1800); // the curve's nearest point: its last one

    ASSERT_EQ(look->findings.size(), 3u);
    // Findings come in the order normal, energy, heavy, not by time. This one has no app path and
    // counts as macOS.
    EXPECT_EQ(
        look->findings[0],
        (FirstLook::Finding{"normal", "Spotlight indexed your files for 20 minutes on Wednesday morning",
                            "That's normal background work. It stops on its own. Marked 2 above.",
                            FirstLook::Finding::Status::normal, std::nullopt, true}));
    EXPECT_EQ(look->findings[1],
              (FirstLook::Finding{"energy", "Mail used the most energy",
                                  "About 30% of the energy your apps used over 2 days.",
                                  FirstLook::Finding::Status::worthWatching, "/apps/mail.desktop", false}));
    // The peak of 150 takes one core as 100, so on four cores it is 37.5 %, shown as 38.
    EXPECT_EQ(look->findings[2],
              (FirstLook::Finding{"heavy", "Mail worked hard for 15 minutes on Tuesday evening",
                                  "At its busiest it used 38% of your whole Mac. Marked 1 above.",
                                  FirstLook::Finding::Status::worthWatching, "/apps/mail.desktop", false}));
}

TEST(FirstLook, EnergyShareRoundsAndCalmWithoutFindings)
{
    const double until = T0 + 1.4 * 86400;
    FakeClock clock(0, until);
    // Mail's 294 of 1000 mJ is 29.4 %, which rounds down to 29 and turns the status to normal.
    auto store = importedStore(
        until, 12, {incident(T0 + 3600, 10, 0, "macos", "mds was busy for 10 minutes")}, 294, 706);
    ASSERT_TRUE(store);
    auto look = FirstLook::build(*store, until, 4, utc, clock);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->days(), 1);
    ASSERT_EQ(look->findings.size(), 3u);
    EXPECT_EQ(look->findings[0].title, "mds was busy for 10 minutes on Tuesday night"); // only macOS itself
    EXPECT_TRUE(look->findings[0].isMacOS);
    EXPECT_EQ(look->findings[1].detail, "About 29% of the energy your apps used over 1 days.");
    EXPECT_EQ(look->findings[1].status, FirstLook::Finding::Status::normal);
    // The only incident has state 0, so there is no heavy finding and the calm one takes its
    // place.
    EXPECT_EQ(look->findings[2],
              (FirstLook::Finding{"calm", "No app ran away with your Mac",
                                  "Nothing kept a CPU core busy for more than ten minutes.",
                                  FirstLook::Finding::Status::normal, std::nullopt, true}));
}

TEST(FirstLook, DayParts)
{
    // The hours sit at the edges: morning starts at 5, evening runs from 17 through 21, night
    // starts at 22. Hour 4 is named after the calendar day it falls in, not the evening before.
    const std::pair<int, const char*> cases[] = {
        {4, "Tuesday night"},    {5, "Tuesday morning"},  {16, "Tuesday afternoon"},
        {17, "Tuesday evening"}, {21, "Tuesday evening"}, {22, "Tuesday night"},
    };
    for (const auto& [hour, text] : cases)
        EXPECT_EQ(FirstLook::dayPart(T0 + hour * 3600, utc), text) << hour;
    // Five hours west of UTC, 02:00 UTC on Tuesday is Monday 21:00.
    EXPECT_EQ(FirstLook::dayPart(T0 + 2 * 3600, FixedOffsetCalendar(-5 * 3600)), "Monday evening");
    // Thirteen hours east, 23:00 UTC on Tuesday is Wednesday 12:00.
    EXPECT_EQ(FirstLook::dayPart(T0 + 23 * 3600, FixedOffsetCalendar(13 * 3600)), "Wednesday afternoon");
}
