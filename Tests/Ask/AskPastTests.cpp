/*
 * Checks answers about the past against known history, down to the exact sentence. The AskPast
 * tests share one week, written to a file once for the suite and queried through ask(). The
 * AskPastEdges tests fill small stores in memory instead and call past() with periods of their
 * own, to reach the limits where wording or chart changes. The expected times hang on askedAt(),
 * which is 15:10 on 16 December 2026.
 */
#include "AskTestSupport.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The week of history every test here reads, written once to a file and opened read-only as the Ask
// screen's host opens the app's history.
class AskPast : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder();
        AskHistoryShape shape;
        shape.now = askedAt();
        shape.yesterday = local(2026, 12, 15);
        shape.installed = local(2026, 12, 12);
        std::string path = folder->path("history.sqlite");
        ASSERT_TRUE(writeAskHistoryFile(path, shape));
        db::DatabaseError error;
        // release() hands the store over to the suite, which deletes it in TearDownTestSuite().
        week = HistoryStore::openReadOnly(path, error).release();
        ASSERT_NE(week, nullptr) << error.message;
    }
    static void TearDownTestSuite()
    {
        // The store goes first, then the folder that holds its file.
        delete week;
        delete folder;
    }

    static AskAnswer ask(const std::string& question, double now = askedAt())
    {
        // The deleter does nothing because the suite owns the store. An ordinary shared_ptr would
        // delete it after the first question and leave week dangling.
        std::shared_ptr<const HistoryStore> shared(week, [](const HistoryStore*) {});
        return askEngine({}, shared, askVerdict(), now).answer(question);
    }

    static inline TemporaryFolder* folder = nullptr;
    static inline HistoryStore* week = nullptr;
};

std::shared_ptr<HistoryStore> emptyStore()
{
    // Each call makes a new store, so the rows of one case cannot show up in the next.
    db::DatabaseError error;
    return std::shared_ptr<HistoryStore>(HistoryStore::inMemory(error));
}

} // namespace

TEST_F(AskPast, YesterdayFeaturesTheProblemAndChartsTheDay)
{
    // The word "yesterday" selects the whole day, so chart and sources run from midnight to
    // midnight although the question names the afternoon.
    AskAnswer answer = ask("What happened yesterday afternoon?");
    // Music is listed even at 0.0%: over 86400 seconds, the 5 seconds an app needs to be named are
    // only about 0.006% of a core.
    EXPECT_EQ(answer.text,
              "Yesterday from 15:10 to 15:30: Safari used a lot of the processor. 2 more things stood "
              "out in that time. The busiest apps were Safari (18% of one CPU core on average), Mail "
              "(0.2% of one CPU core on average), Music (0.0% of one CPU core on average).");
    EXPECT_TRUE(answer.isAnswer);
    EXPECT_FALSE(answer.badge);
    const double from = local(2026, 12, 15), to = local(2026, 12, 16);
    EXPECT_EQ(answer.sources,
              (std::vector<AskSource>{
                  {AskSource::History{from, to}, "From History, yesterday 00:00–00:00", std::nullopt},
                  {AskSource::Guide{"safari"}, "Safari in the process guide", "/Applications/Safari.app"}}));
    ASSERT_TRUE(answer.chart);
    EXPECT_EQ(answer.chart->title, "CPU, whole Mac, yesterday 00:00–00:00");
    EXPECT_EQ(answer.chart->peak, "27% peak");
    EXPECT_EQ(answer.chart->points.size(), 144u); // ten-minute buckets over a day
    EXPECT_EQ(answer.chart->from, from);
    EXPECT_EQ(answer.chart->to, to);
    // 15 * 3600 + 600 is 15:10 and 15 * 3600 + 1800 is 15:30, the same span the text names.
    EXPECT_EQ(answer.chart->highlight, (AskChart::Range{from + 15 * 3600 + 600, from + 15 * 3600 + 1800}));
}

TEST_F(AskPast, HeatQuestionsChartTheChip)
{
    // Asking about heat turns the chart from processor load to chip temperature and adds a closing
    // sentence with the peak.
    AskAnswer answer = ask("Was it hot yesterday?");
    ASSERT_TRUE(answer.chart);
    EXPECT_EQ(answer.chart->title, "Chip temperature, yesterday 00:00–00:00");
    EXPECT_EQ(answer.chart->peak, "72° peak");
    EXPECT_TRUE(answer.text.ends_with("The chip peaked at 72°."));
}

TEST_F(AskPast, OpenIncidentsLightAppsAndNormalWork)
{
    // Mail's span stops at 12:00, where "this morning" ends, though the question is asked at
    // 15:10.
    EXPECT_EQ(
        ask("what happened this morning").text,
        "Today from 10:00 to 12:00: Mail kept the processor busy. The busiest apps were Safari (18% of one "
        "CPU core on average), Mail (0.2% of one CPU core on average).");
    // "Last night" runs from 20:00 to 06:00, so the shares are averages over ten hours and differ
    // from those for the whole day.
    EXPECT_EQ(
        ask("anything last night?").text,
        "Yesterday from 23:00 to 23:20: Backups ran. That's normal background work. The busiest apps were "
        "Safari (7.3% of one CPU core on average), Mail (0.2% of one CPU core on average), Music (0.0% of "
        "one CPU core on average).");
}

TEST_F(AskPast, PeriodsOutsideTheRecordedWeek)
{
    // At 23:00 the evening has begun, so a period is found, but the history holds nothing for it.
    AskAnswer later = ask("what happened this evening?", local(2026, 12, 16, 23));
    EXPECT_EQ(later.text,
              "Quorvel has no history for this evening. It records while it runs, and keeps what macOS "
              "noted for the 4 days before it was installed.");
    EXPECT_FALSE(later.isAnswer);
    EXPECT_TRUE(later.sources.empty());

    // Having no store at all gives a different text than a period without records. Both are marked
    // as no answer.
    AskAnswer none = askEngine().answer("what happened yesterday?");
    EXPECT_EQ(none.text, "There is no history yet. Quorvel records it while it runs.");
    EXPECT_FALSE(none.isAnswer);
}

TEST(AskPastEdges, IncidentsSharesAndCharts)
{
    const double now = askedAt();
    const double from = now - 3 * 3600;
    const AskEngine::Period period{from, now, "today"};
    // Fills a new store with the rows of one case. The vectors are taken by value so that the
    // anchor can be added to minutes.
    auto storeWith = [&](std::vector<Incident> incidents, std::vector<MinuteSample> minutes,
                         std::vector<SystemMinute> system) {
        auto store = emptyStore();
        MinuteSample anchor; // coverage needs an app minute inside the period
        anchor.appKey = "a";
        anchor.t = static_cast<std::int64_t>(from) + 60;
        minutes.push_back(anchor);
        EXPECT_FALSE(store->write({{"a", "Safari", "app", {}}, {"b", "Mail", "app", {}}}, minutes, incidents,
                                  system, now));
        return store;
    };
    auto incident = [&](double start, std::optional<double> end, int state) {
        return askFixtureIncident(start, end, state, "Something " + std::to_string(state));
    };
    // Puts all the processor time into a single row, since the share depends on the sum over the
    // period.
    auto cpu = [](std::string key, double t, double seconds) {
        MinuteSample sample;
        sample.appKey = std::move(key);
        sample.t = static_cast<std::int64_t>(t);
        sample.cpuNS = static_cast<std::int64_t>(seconds * 1e9);
        return sample;
    };

    // A problem is featured over earlier normal work; a 20-second incident is shaded over a minute.
    auto store =
        storeWith({incident(from + 600, from + 700, 0), incident(from + 1200, from + 1220, 2)}, {}, {});
    AskAnswer answer = askEngine({}, store, askVerdict(), now).past(period, false);
    // The period starts at 12:10, so 1200 seconds in is 12:30. The end, 12:30:20, loses its
    // seconds and reads 12:30 as well.
    EXPECT_EQ(answer.text, "Today from 12:30 to 12:30: Something 2. 1 more thing stood out in that time.");
    EXPECT_FALSE(answer.chart);

    // Five incidents, an open one featured up to the end of the period.
    store = storeWith({incident(from + 60, std::nullopt, 1), incident(from + 120, from + 180, 0),
                       incident(from + 240, from + 300, 0), incident(from + 360, from + 420, 0),
                       incident(from + 480, from + 540, 0)},
                      {}, {});
    // 60 seconds after 12:10 is 12:11. With no end of its own, the incident runs to the end of the
    // period at 15:10.
    EXPECT_EQ(askEngine({}, store, askVerdict(), now).past(period, false).text,
              "Today from 12:11 to 15:10: Something 1. 4 more things stood out in that time.");

    // Shares of one core over the 3-hour span: 9.95% reads 10%, 0.34% reads 0.3%, under 5 s is left out.
    const double span = 3 * 3600;
    // Of 10800 seconds, 0.0995 is 1074.6 for Safari and 0.0034 is 36.7 for Mail. Small shares keep
    // one decimal, but 9.95 already rounds up to a whole 10%.
    store = storeWith({}, {cpu("a", from + 120, span * 0.0995), cpu("b", from + 120, span * 0.0034)}, {});
    EXPECT_EQ(
        askEngine({}, store, askVerdict(), now).past(period, false).text,
        "Nothing stood out today. The busiest apps were Safari (10% of one CPU core on average), Mail (0.3% "
        "of one CPU core on average).");
    // Just under the floor and the only app with any time, so the sentence about the busiest apps
    // is left out altogether.
    store = storeWith({}, {cpu("a", from + 120, 4.9)}, {});
    EXPECT_EQ(askEngine({}, store, askVerdict(), now).past(period, false).text, "Nothing stood out today.");

    // Charts need three points and a peak above zero.
    auto minutes = [&](double start, int count, double value) {
        std::vector<SystemMinute> rows;
        for (int i = 0; i < count; ++i) {
            SystemMinute row;
            row.t = static_cast<std::int64_t>(start) + 60 * i;
            row.cpu = value;
            rows.push_back(row);
        }
        return rows;
    };
    // Two points are one short. The next store has 30 points, but its peak is zero.
    EXPECT_FALSE(
        askEngine({}, storeWith({}, {}, minutes(from, 2, 50)), askVerdict(), now).past(period, false).chart);
    EXPECT_FALSE(
        askEngine({}, storeWith({}, {}, minutes(from, 30, 0)), askVerdict(), now).past(period, false).chart);
    auto chart =
        askEngine({}, storeWith({}, {}, minutes(from, 30, 50)), askVerdict(), now).past(period, false).chart;
    ASSERT_TRUE(chart);
    // Three hours are short enough to be read by the minute, so 30 rows give 30 points.
    EXPECT_EQ(chart->points.size(), 30u);
    EXPECT_EQ(chart->peak, "50% peak");
}

TEST(AskPastEdges, SixHoursReadMinutesAndLongerReadTenMinuteBuckets)
{
    const double now = askedAt();
    auto store = emptyStore();
    std::vector<SystemMinute> rows;
    std::vector<MinuteSample> apps;
    // Seven hours of minutes, 420 rows, cover both periods below with time to spare. App rows are
    // written too, because coverage is judged by them.
    for (std::int64_t t = static_cast<std::int64_t>(now) - 7 * 3600; t < static_cast<std::int64_t>(now);
         t += 60) {
        SystemMinute row;
        row.t = t;
        row.cpu = 10;
        rows.push_back(row);
        MinuteSample app;
        app.appKey = "a";
        app.t = t;
        apps.push_back(app);
    }
    ASSERT_FALSE(store->write({{"a", "A", "app", {}}}, apps, {}, rows, now));
    AskEngine engine = askEngine({}, store, askVerdict(), now);
    // 21600 seconds are exactly six hours, which still reads single minutes: 360 of them.
    EXPECT_EQ(engine.past({now - 21600, now, "x"}, false).chart->points.size(), 360u);
    // One second more switches to buckets. The period now begins at 09:09:59, so the 09:00 bucket
    // starts too early and is left out, and 09:10 to 15:00 makes 36.
    EXPECT_EQ(engine.past({now - 21601, now, "x"}, false).chart->points.size(), 36u); // 09:10 to 15:00
}
