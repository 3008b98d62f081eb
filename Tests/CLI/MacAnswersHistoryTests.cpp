/*
 * Asks for the history of the last hours from stores held in memory and checks the sentences along
 * with the JSON beside them. storeWith() fills a store with incidents and per-minute usage, and
 * the tests pass in the current time and the time zone, which makes the printed clock times exact.
 * The zone may be given as a name or as a function that supplies one.
 */
#include "AnswersTestSupport.hpp"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

constexpr double now = 1'800'000'000; // 2027-01-15 08:00 UTC

std::unique_ptr<HistoryStore> storeWith(const std::vector<Incident>& incidents,
                                        const std::vector<MinuteSample>& minutes = {})
{
    db::DatabaseError error;
    auto store = HistoryStore::inMemory(error);
    // The usage and incident records carry keys alone; these records give the names, so
    // "app.chrome" is answered as "Chrome".
    std::vector<AppRecord> apps{{"app.chrome", "Chrome", "app", std::nullopt},
                                {"app.editor", "Editor", "app", std::nullopt},
                                {"app.idle", "Idle", "app", std::nullopt}};
    store->write(apps, minutes, incidents, {}, now);
    return store;
}

// An empty `end` means that the incident is still going on.
Incident incident(double start, std::optional<double> end, std::string title, int state = 1)
{
    Incident i;
    i.start = start;
    i.end = end;
    i.rule = "cpuCulprit";
    i.appKey = "app.chrome";
    i.state = state;
    i.title = std::move(title);
    return i;
}

TEST(MacAnswersHistory, WithoutAStore)
{
    MacAnswers::Answer answer = MacAnswers::history(nullptr, 24, now, "UTC");
    EXPECT_EQ(answer.text, "There is no history yet. Quorvel records it while the app is running.");
    EXPECT_EQ(answer.json, json::Value({{"available", false}}));
}

TEST(MacAnswersHistory, PeriodWordsAndWindow)
{
    auto store = storeWith({});
    struct Case {
        int hours;
        int window;
        const char* text;
    };
    // Hours are held between 1 and 168: 0 becomes 1 and 500 becomes 168, told as 7 days. 72 hours
    // are told as 3 days, but 24 stays in hours.
    for (Case c : {Case{0, 1, "Nothing stood out in the last 1 hours."},
                   Case{24, 24, "Nothing stood out in the last 24 hours."},
                   Case{72, 72, "Nothing stood out in the last 3 days."},
                   Case{5, 5, "Nothing stood out in the last 5 hours."},
                   Case{500, 168, "Nothing stood out in the last 7 days."}}) {
        MacAnswers::Answer answer = MacAnswers::history(store.get(), c.hours, now, "UTC");
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.json["hours"], c.window);
    }
}

TEST(MacAnswersHistory, TwentyIncidentsShowTheLastTwelveAndListAll)
{
    std::vector<Incident> incidents;
    // Thing i starts i hours after 12:00 UTC of the day before and lasts ten minutes, so Thing 19
    // starts at 07:00, an hour before `now`. The states alternate, with 0 for the even ones.
    for (int i = 0; i < 20; ++i)
        incidents.push_back(incident(now - 20 * 3600 + i * 3600, now - 20 * 3600 + i * 3600 + 600,
                                     "Thing " + std::to_string(i), i % 2));
    incidents.back().end.reset();
    auto store = storeWith(incidents);
    MacAnswers::Answer answer = MacAnswers::history(store.get(), 24, now, "Asia/Kolkata");
    std::vector<std::string> text = lines(answer.text);
    // One heading and twelve incidents. The text drops the oldest eight, so it begins with Thing
    // 8, while the heading and the JSON still count all twenty.
    ASSERT_EQ(text.size(), 13u);
    EXPECT_EQ(text[0], "20 things stood out in the last 24 hours:");
    // 20:00 UTC is 01:30 the next day in Kolkata.
    EXPECT_EQ(text[1], "  01:30  Thing 8");
    // Thing 19 began at 07:00 UTC, which is 12:30 in Kolkata, five and a half hours ahead.
    EXPECT_EQ(text[12], "  12:30  Thing 19 (still going)");
    ASSERT_EQ(answer.json["incidents"].size(), 20u);
    EXPECT_TRUE(answer.json["incidents"][19]["end"].is_null());
    EXPECT_EQ(answer.json["incidents"][0]["app"], "Chrome");
    EXPECT_EQ(answer.json["incidents"][0]["needsALook"], false);
    EXPECT_EQ(answer.json["incidents"][1]["needsALook"], true);

    MacAnswers::Answer days = MacAnswers::history(store.get(), 48, now, "UTC");
    // The same Thing 8 in UTC: twelve hours before Friday 08:00 is Thursday 20:00.
    EXPECT_EQ(lines(days.text)[1], "  Thu 20:00  Thing 8");
    // From 25 hours on a window can reach into another day: times carry the weekday.
    MacAnswers::Answer dayAndAnHour = MacAnswers::history(store.get(), 25, now, "UTC");
    EXPECT_EQ(lines(dayAndAnHour.text)[0], "20 things stood out in the last 25 hours:");
    EXPECT_EQ(lines(dayAndAnHour.text)[1], "  Thu 20:00  Thing 8");
    // The temporary store lives until the end of the whole statement, so the pointer from get()
    // stays valid during the call.
    EXPECT_EQ(lines(MacAnswers::history(storeWith({incidents[0]}).get(), 24, now, "UTC").text)[0],
              "1 thing stood out in the last 24 hours:");
}

TEST(MacAnswersHistory, TheZoneIsAskedForOnlyToWriteAnIncidentsTime)
{
    int asked = 0;
    // Counts its calls, which shows when the zone is looked up and how often.
    auto zone = [&asked] {
        ++asked;
        return std::string("Asia/Kolkata");
    };
    MacAnswers::history(nullptr, 24, now, zone);
    MacAnswers::history(storeWith({}).get(), 24, now, zone);
    // Without a store or without incidents there is no time to print, so the zone is not needed.
    EXPECT_EQ(asked, 0);

    auto store =
        storeWith({incident(now - 3600, now - 3000, "Thing A"), incident(now - 1800, now - 1200, "Thing B")});
    MacAnswers::Answer answer = MacAnswers::history(store.get(), 24, now, zone);
    // Two incidents are printed but the zone is fetched once, then used for both.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lines(answer.text)[1], "  12:30  Thing A");
}

TEST(MacAnswersHistory, TopAppsByEnergyOrCPU)
{
    auto minute = [](std::string key, std::int64_t cpuSeconds, std::optional<std::int64_t> energy) {
        MinuteSample m;
        m.appKey = std::move(key);
        // Ten minutes before `now`, so the sample lies inside the 24 hours asked for.
        m.t = static_cast<std::int64_t>(now) - 600;
        m.cpuNS = cpuSeconds * 1'000'000'000;
        m.energyMJ = energy;
        return m;
    };
    auto energy = storeWith(
        {}, {minute("app.chrome", 300, 3000), minute("app.editor", 60, 1000), minute("app.idle", 0, 50)});
    MacAnswers::Answer answer = MacAnswers::history(energy.get(), 24, now, "UTC");
    std::vector<std::string> text = lines(answer.text);
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[1], "Used the most energy:");
    // 3000 of 4000 is 75%. Idle's 50 is left out of the total as well as the list; counted in, it
    // would make this 3000 of 4050, or 74%.
    EXPECT_EQ(text[2], "  Chrome                       75% of the top five's energy");
    EXPECT_EQ(text[3], "  Editor                       25% of the top five's energy");
    ASSERT_EQ(answer.json["topApps"].size(), 2u);
    // Stored in thousandths of a joule and reported in joules: 3000 becomes 3.0.
    EXPECT_EQ(answer.json["topApps"][0]["energyJoules"], 3.0);
    EXPECT_EQ(answer.json["topApps"][0]["cpuSeconds"], 300.0);

    // One app has an energy of 0 and the other none at all. With no energy to rank by, the list
    // falls back to CPU time.
    auto cpuOnly = storeWith({}, {minute("app.chrome", 300, 0), minute("app.editor", 60, std::nullopt)});
    text = lines(MacAnswers::history(cpuOnly.get(), 24, now, "UTC").text);
    EXPECT_EQ(text[1], "Used the most CPU:");
    EXPECT_TRUE(text[2].starts_with("  Chrome ") && text[2].ends_with(" of CPU time")) << text[2];
}

} // namespace
} // namespace quorvel::testing
