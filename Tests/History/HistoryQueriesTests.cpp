/*
 * Writes small sets of minutes and incidents into a store and checks what its queries return:
 * series, top apps, totals, coverage and per-day sums. Most tests use a store in memory and times
 * counted from H, a full hour, so that bucket starts are easy to predict. Several queries take the
 * current time as their last argument, because the age of the window decides whether minute or
 * hour rows are read. Rolling up fills the hour rows and prunes old minutes, so tests that call it
 * check the answers again afterwards. Writes and roll-ups return an error or nothing, which is why
 * success is asserted as false.
 */
#include "HistoryTestSupport.hpp"

#include "QuorvelCore/History/HistorySchema.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Integer division cuts the time down to a full hour, 1'699'999'200. That is also a multiple of
// 90, which the 90-second bucket test relies on.
const std::int64_t H = 1'700'000'000 / 3600 * 3600;

} // namespace

TEST(HistoryQueries, SeriesBucketsAppCPUAndTreatsSmallBucketsAsAMinute)
{
    auto store = memoryStore();
    ASSERT_FALSE(store->write({app("a"), app("b")},
                              {minute("a", H, 30'000'000'000), minute("a", H + 60, 90'000'000'000),
                               minute("b", H + 60, 1'000'000'000)},
                              {}, {}, H));
    // Only app "a" is asked for, so the bucket holds 30 + 90 = 120 CPU seconds and leaves out the
    // one second of "b".
    auto points = store->series(HistoryMetric::cpu, H, H + 3600, 3600, std::string("a"), H + 3600);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].date, double(H));
    EXPECT_NEAR(points[0].value, 120.0, 1e-9);
    // Steps of 10 and even 0 are accepted and give one point for each of the two stored minutes.
    EXPECT_EQ(store->series(HistoryMetric::cpu, H, H + 3600, 10, std::nullopt, H + 3600).size(), 2u);
    EXPECT_EQ(store->series(HistoryMetric::cpu, H, H + 3600, 0, std::nullopt, H + 3600).size(), 2u);
    // The fraction of the step is dropped, so 90.7 works as 90. Without an app key both apps
    // count: 30 + 90 + 1 = 121 seconds.
    auto ninety = store->series(HistoryMetric::cpu, H, H + 3600, 90.7, std::nullopt, H + 3600);
    ASSERT_EQ(ninety.size(), 1u); // H and H + 60 share the 90-second bucket starting at H
    EXPECT_NEAR(ninety[0].value, 121.0, 1e-9);
}

TEST(HistoryQueries, WindowRuleChoosesMinuteOrHourTables)
{
    auto store = memoryStore();
    const double now = double(H) + 700'000;
    // 601200 s is seven days less one hour. A window that starts this long before `now`, or later,
    // is answered from minute rows; an older start goes to the hour rows.
    const double edge = now - 601200;
    ASSERT_FALSE(store->write({app("a")}, {minute("a", std::int64_t(edge) + 60, 1'000'000'000)}, {}, {}, H));
    // Only minute rows exist: the window starting exactly at the edge sees them, one second earlier does not.
    EXPECT_EQ(store->series(HistoryMetric::cpu, edge, now, 3600, std::nullopt, now).size(), 1u);
    // Nothing was rolled up, so the hour tables are empty and the minute that lies inside the
    // window is not found.
    EXPECT_TRUE(store->series(HistoryMetric::cpu, edge - 1, now, 3600, std::nullopt, now).empty());
    EXPECT_EQ(store->topApps(edge, now, 5, true, now).size(), 1u);
    EXPECT_TRUE(store->topApps(edge - 1, now, 5, true, now).empty());
}

TEST(HistoryQueries, HeatUsesHottestMinuteOrHourlyPeaksAndSkipsEmptyBuckets)
{
    auto store = memoryStore();
    // The third minute has no temperature. Its bucket must be left out of the series, not shown as
    // 0.
    auto m1 = systemMinute(H), m2 = systemMinute(H + 60), blank = systemMinute(H + 7200);
    m1.tempCPU = 50;
    m2.tempCPU = 70;
    ASSERT_FALSE(store->write({}, {}, {}, {m1, m2, blank}, H));
    auto minutes = store->series(HistoryMetric::heat, H, H + 10800, 3600, std::nullopt, H + 10800);
    // The bucket takes the highest minute, 70, not the mean of 60.
    EXPECT_EQ(minutes, (std::vector<SeriesPoint>{{double(H), 70}}));
    ASSERT_FALSE(store->rollUp(H + 10800));
    // 800'000 s is past the seven-day edge, so the same window is now read from the hour rows. The
    // peak must have survived the roll-up.
    const double later = H + 800'000;
    auto hours = store->series(HistoryMetric::heat, H, later, 3600, std::nullopt, later);
    EXPECT_EQ(hours, (std::vector<SeriesPoint>{{double(H), 70}}));
}

TEST(HistoryQueries, TopAppsOrderAndEnergyDefaults)
{
    auto store = memoryStore();
    // The numbers are CPU nanoseconds. With equal energy for "a" and "b", they decide the order.
    auto a = minute("a", H, 5), b = minute("b", H, 9), c = minute("c", H, 1);
    a.energyMJ = 100;
    b.energyMJ = 100;
    ASSERT_FALSE(store->write({app("a"), app("b"), app("c")}, {a, b, c}, {}, {}, H));
    // The fourth argument picks the sort: false for energy, true for CPU. "b" comes before "a"
    // because the tie at 100 goes to the higher CPU, 9 against 5.
    auto byEnergy = store->topApps(H, H + 60, 10, false, H + 60);
    ASSERT_EQ(byEnergy.size(), 3u);
    EXPECT_EQ(byEnergy[0].app.key, "b");
    EXPECT_EQ(byEnergy[1].app.key, "a");
    // "c" has no energy value, yet it stays in the list with 0.
    EXPECT_EQ(byEnergy[2].energyMJ, 0);
    EXPECT_EQ(store->topApps(H, H + 60, 1, true, H + 60)[0].app.key, "b");
    EXPECT_DOUBLE_EQ(store->totalEnergyMJ(H, H + 60, H + 60), 200);
}

TEST(HistoryQueries, IncidentsJoinTheirAppWhenItExists)
{
    auto store = memoryStore();
    Incident known, stray;
    known.start = H + 10;
    known.end = H + 400;
    known.rule = "cpu";
    known.title = "Busy";
    known.appKey = "a";
    // The stray copy starts five seconds earlier, has no end and names an app that is not stored.
    // It is written second but must be listed first, since incidents are ordered by start.
    stray = known;
    stray.start = H + 5;
    stray.end.reset();
    stray.appKey = "never";
    ASSERT_FALSE(store->write({app("a", "Alpha", "/opt/alpha")}, {}, {known, stray}, {}, H));
    auto list = store->incidents(H, H + 3600);
    ASSERT_EQ(list.size(), 2u);
    // An unknown app does not drop the incident; only its app fields are empty.
    EXPECT_FALSE(list[0].appKey);
    EXPECT_FALSE(list[0].appName);
    EXPECT_FALSE(list[0].end);
    EXPECT_EQ(list[1].appName, "Alpha");
    EXPECT_EQ(list[1].bundlePath, "/opt/alpha");
    // From H + 10 to H + 400.
    EXPECT_DOUBLE_EQ(list[1].duration(), 390);
}

TEST(HistoryQueries, SystemMinuteAggregates)
{
    auto store = memoryStore();
    std::vector<SystemMinute> rows;
    std::optional<int> pressures[] = {std::nullopt, 0, 1, 2, 4};
    for (int i = 0; i < 5; ++i) {
        auto row = systemMinute(H + 60 * i);
        // The empty entry is written as 0, so the five minutes hold 0, 0, 1, 2 and 4. The expected
        // counts are two at 0, one at 1, and two for 2 and 4 together.
        row.pressure = pressures[i].value_or(0);
        row.netIn = i < 3 ? 6000 : 0;
        rows.push_back(row);
    }
    rows[0].powerW = 10;
    rows[1].powerW = 20;
    ASSERT_FALSE(store->write({}, {}, {}, rows, H));
    EXPECT_EQ(store->pressureMinutes(H, H + 300), (PressureMinutes{2, 1, 2}));
    // Each power value holds for its whole minute: 10 W * 60 s + 20 W * 60 s = 1800 J.
    EXPECT_EQ(store->systemEnergyJoules(H, H + 300), 1800);
    // No minute from H + 120 on has a power value, so the answer is empty and not 0.
    EXPECT_FALSE(store->systemEnergyJoules(H + 120, H + 300));
    auto network = store->networkSeries(H, H + 180, 180);
    ASSERT_EQ(network.down.size(), 1u);
    // The series is a rate: three minutes of 6000 make 18000 over 180 s, or 100 per second.
    // networkBytes gives the plain sum.
    EXPECT_DOUBLE_EQ(network.down[0].value, 100);
    EXPECT_EQ(store->networkBytes(H, H + 300), (NetworkTotals{18000, 0}));
}

TEST(HistoryQueries, EmptyResultsAndCoverage)
{
    auto store = memoryStore();
    FixedOffsetCalendar utc;
    // Days without data are still returned, with 0 bytes, and today comes last.
    auto days = store->writtenPerDay(7, H + 100, utc);
    ASSERT_EQ(days.size(), 7u);
    EXPECT_DOUBLE_EQ(days.back().day, *utc.startOfDay(H + 100));
    EXPECT_DOUBLE_EQ(days.back().bytes, 0);
    EXPECT_TRUE(store->writtenPerDay(0, H, utc).empty());
    EXPECT_FALSE(store->coverage());
    ASSERT_FALSE(store->write({app("a")}, {minute("a", H, 1), minute("a", H + 120, 1)}, {}, {}, H));
    // Coverage runs from the start of the first minute to the start of the last one, not to its
    // end.
    EXPECT_EQ(store->coverage(), (HistoryCoverage{double(H), double(H + 120)}));
    ASSERT_FALSE(store->rollUp(H + 800'000)); // minutes pruned; only hour rows remain
    EXPECT_FALSE(store->coverage());
}

TEST(HistoryQueries, WrittenPerDayFollowsTheCalendar)
{
    auto store = memoryStore();
    FixedOffsetCalendar plusTwo(7200);
    const double now = 1'700'000'000;
    // Midnight at UTC+2 is 22:00 UTC, so both minutes below fall on the same UTC day. Only a query
    // that follows the given calendar can put them on two days.
    double today = *plusTwo.startOfDay(now);
    auto w1 = minute("a", std::int64_t(today) + 10, 0), w2 = minute("a", std::int64_t(today) - 10, 0);
    w1.diskWrite = 500;
    w2.diskWrite = 7;
    ASSERT_FALSE(store->write({app("a")}, {w1, w2}, {}, {}, now));
    auto days = store->writtenPerDay(2, now, plusTwo);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], (DayBytes{today - 86400, 7}));
    EXPECT_EQ(days[1], (DayBytes{today, 500}));
}

TEST(HistoryQueries, AStoreWithoutSchemaAnswersEmpty)
{
    TempFolder folder;
    auto path = (folder.path / "plain.sqlite").string();
    db::DatabaseError error;
    // The pool is not kept; the call serves to leave a file behind.
    db::DatabasePool::open(path, {}, error); // a SQLite file with no history schema
    // Opening succeeds even without the tables, and each query below must then give its empty
    // value instead of failing.
    auto store = HistoryStore::openReadOnly(path, error);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->series(HistoryMetric::memory, 0, 1e10, 60, std::nullopt, 1e10).empty());
    EXPECT_EQ(store->pressureMinutes(0, 1e10), PressureMinutes{});
    EXPECT_EQ(store->totalEnergyMJ(0, 1e10, 1e10), 0);
    EXPECT_EQ(store->networkSeries(0, 1e10, 60), NetworkSeries{});
    EXPECT_EQ(store->rowCount(HistoryTable::incident), 0);
}

namespace {

// The machine-wide app sums straight from the app rows, to hold the kept per-minute totals against.
struct RowSums {
    double cpuSeconds = 0, energyMJ = 0, diskWrite = 0;
};

RowSums sumsFromRows(HistoryStore& store, std::int64_t from, std::int64_t to)
{
    RowSums sums;
    store.read([&](db::DatabaseConnection& c) {
        // The sum takes `from` but not `to`. An aggregate without GROUP BY returns one row even
        // when nothing matches; its sums are then NULL, which is why value_or(0) follows.
        auto row = c.fetchRow("SELECT SUM(cpu_ns), SUM(COALESCE(energy_mj, 0)), SUM(COALESCE(disk_write, 0)) "
                              "FROM sample_minute WHERE t >= ? AND t < ?",
                              {from, to});
        sums = {(*row)[0].real().value_or(0) / 1e9, (*row)[1].real().value_or(0),
                (*row)[2].real().value_or(0)};
    });
    return sums;
}

MinuteSample busyMinute(std::string key, std::int64_t t, std::int64_t cpuNS, std::int64_t energy,
                        std::int64_t written)
{
    MinuteSample m = minute(std::move(key), t, cpuNS);
    m.energyMJ = energy;
    m.diskWrite = written;
    return m;
}

} // namespace

// The all-apps series and totals of recent days read the per-minute totals kept at write time; they must give
// what the app rows give, also after a minute is written again and after old minutes are pruned.
TEST(HistoryQueries, AllAppTotalsMatchTheAppRowsThroughRewritesAndPruning)
{
    auto store = memoryStore();
    const std::int64_t day = 86400;
    std::vector<MinuteSample> rows;
    // Eight days at one time per half-hour and three apps per time give 384 times and 1152 rows.
    // The oldest day is there to be pruned.
    for (std::int64_t t = H - 8 * day; t < H; t += 1800)
        for (int a = 0; a < 3; ++a)
            rows.push_back(
                busyMinute("app" + std::to_string(a), t, (t / 60 % 7 + a) * 1'000'000'000, a * 10, t % 3));
    ASSERT_FALSE(store->write({app("app0"), app("app1"), app("app2")}, rows, {}, {}, H));
    // The same minute again, with other figures: its rows are replaced, not added to.
    ASSERT_FALSE(store->write({}, {busyMinute("app1", H - 1800, 5, 6, 7)}, {}, {}, H));
    const double now = double(H);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Four days back stays inside the seven-day edge, so the queries use minute data, and
        // pruning must not change the expected sums.
        const std::int64_t from = H - 4 * day;
        const RowSums expected = sumsFromRows(*store, from, H);
        double cpu = 0, energy = 0, cpuBuckets = 0;
        // The hourly buckets are added up again, so a minute lost or counted twice in any bucket
        // shows in the sum.
        for (const auto& p : store->series(HistoryMetric::cpu, double(from), now, 3600, std::nullopt, now))
            cpu += p.value;
        for (const auto& p : store->series(HistoryMetric::energy, double(from), now, 3600, std::nullopt, now))
            energy += p.value;
        for (const auto& b : store->cpuSeries(double(from), now, 3600))
            cpuBuckets += b.cpuSeconds;
        EXPECT_NEAR(cpu, expected.cpuSeconds, 1e-6);
        EXPECT_NEAR(cpuBuckets, expected.cpuSeconds, 1e-6);
        EXPECT_NEAR(energy, expected.energyMJ, 1e-9);
        EXPECT_NEAR(store->totalEnergyMJ(double(from), now, now), expected.energyMJ, 1e-9);
        FixedOffsetCalendar utc;
        double written = 0;
        for (const auto& d : store->writtenPerDay(4, now - 1, utc))
            written += d.bytes;
        EXPECT_NEAR(written, sumsFromRows(*store, H - 4 * day, H).diskWrite, 1e-9);
    };
    check("after writing");
    // Removes the minutes older than seven days. Their kept totals have to go with them.
    ASSERT_FALSE(store->rollUp(now));
    check("after the roll-up pruned the eighth day");
    long long totals = 0, prunedTotals = 0;
    store->read([&](db::DatabaseConnection& c) {
        totals = *c.fetchValue("SELECT COUNT(*) FROM minute_total")->integer();
        prunedTotals =
            *c.fetchValue("SELECT COUNT(*) FROM minute_total WHERE t < ?", {H - 7 * day})->integer();
    });
    // Each minute left has three app rows but a single total, so the totals number a third of the
    // rows. The rewritten minute must not have left a second one.
    EXPECT_EQ(totals, store->rowCount(HistoryTable::sampleMinute) / 3);
    EXPECT_EQ(prunedTotals, 0);
    ASSERT_FALSE(store->deleteAll());
    // cpuSeries reads the kept totals, so any that outlived deleteAll would show up here.
    EXPECT_TRUE(store->cpuSeries(double(H - day), now, 3600).empty());
}

// A file written before the totals were kept gets them, from its rows, when it is opened.
TEST(HistoryQueries, AnOlderFileGetsItsTotalsAtOpening)
{
    TempFolder folder;
    const auto path = folder.path / "history.sqlite";
    {
        // The inner scope closes this plain connection before the store opens the same file.
        db::DatabaseError error;
        auto connection = db::DatabaseConnection::open(path.string(), {}, error);
        ASSERT_TRUE(connection);
        // Builds the first schema by hand and logs 'v1' as applied, so the file looks like one
        // that lacks just the later steps. Its two minutes hold 2 s and 3 s of CPU.
        ASSERT_FALSE(connection->executeScript(
            historySchemaV1() + "CREATE TABLE migration_log (name TEXT PRIMARY KEY NOT NULL, "
                                "applied_at INTEGER); INSERT INTO migration_log VALUES ('v1', 0);"
                                "INSERT INTO app VALUES (1, 'a', 'A', 'app', NULL, 0);"
                                "INSERT INTO sample_minute (app_id, t, cpu_ns) VALUES (1, 60, 2e9), "
                                "(1, 120, 3e9);"));
    }
    db::DatabaseError error;
    auto store = HistoryStore::open(path.string(), error);
    ASSERT_TRUE(store) << error.message;
    // Both minutes lie in the hour bucket at 0, so it holds 5 s. The value can only come from
    // totals filled in at opening, as nothing was written through the store.
    EXPECT_EQ(store->cpuSeries(0, 3600, 3600), (std::vector<CPUBucket>{{0, 5}}));
}

TEST(HistoryQueries, CPUMinutesGiveTheMachineAndEachAppsShareMinuteByMinute)
{
    auto store = memoryStore();
    auto first = systemMinute(H), second = systemMinute(H + 60), outside = systemMinute(H + 120);
    first.cpu = 40;
    second.cpu = 10;
    outside.cpu = 90;
    // Four cores: 60 s of one core is 25 % of the machine.
    ASSERT_FALSE(store->write({app("a"), app("b")},
                              {minute("a", H, 60'000'000'000), minute("b", H, 12'000'000'000),
                               minute("a", H + 60, 24'000'000'000), minute("a", H + 120, 60'000'000'000)},
                              {}, {second, outside, first}, H));
    // The end is exclusive, so the minute at H + 120 is left out. The system minutes were written
    // out of order and must come back by time.
    auto minutes = store->cpuMinutes(H, H + 120, 4);
    ASSERT_EQ(minutes.size(), 2u);
    EXPECT_EQ(minutes[0].start, double(H));
    // The total is the machine's own figure, not the sum of the app shares, which is 30 here.
    EXPECT_EQ(minutes[0].total, 40);
    ASSERT_EQ(minutes[0].shares.size(), 2u);
    // Sorting by app key lets the checks below go by position without relying on the order of the
    // shares.
    std::sort(minutes[0].shares.begin(), minutes[0].shares.end());
    EXPECT_EQ(minutes[0].shares[0].first, "a");
    EXPECT_NEAR(minutes[0].shares[0].second, 25, 1e-9);
    // A minute on four cores has 240 core-seconds, so the 12 s of "b" are 5 %.
    EXPECT_NEAR(minutes[0].shares[1].second, 5, 1e-9);
    EXPECT_EQ(minutes[1].total, 10);
    ASSERT_EQ(minutes[1].shares.size(), 1u);
    EXPECT_NEAR(minutes[1].shares[0].second, 10, 1e-9);
}
