#include "HistoryTestSupport.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const std::int64_t H = 1'700'000'000 / 3600 * 3600;

} // namespace

TEST(HistoryQueries, SeriesBucketsAppCPUAndTreatsSmallBucketsAsAMinute)
{
    auto store = memoryStore();
    ASSERT_FALSE(store->write({app("a"), app("b")},
                              {minute("a", H, 30'000'000'000), minute("a", H + 60, 90'000'000'000),
                               minute("b", H + 60, 1'000'000'000)},
                              {}, {}, H));
    auto points = store->series(HistoryMetric::cpu, H, H + 3600, 3600, std::string("a"), H + 3600);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].date, double(H));
    EXPECT_NEAR(points[0].value, 120.0, 1e-9);
    EXPECT_EQ(store->series(HistoryMetric::cpu, H, H + 3600, 10, std::nullopt, H + 3600).size(), 2u);
    EXPECT_EQ(store->series(HistoryMetric::cpu, H, H + 3600, 0, std::nullopt, H + 3600).size(), 2u);
    auto ninety = store->series(HistoryMetric::cpu, H, H + 3600, 90.7, std::nullopt, H + 3600);
    ASSERT_EQ(ninety.size(), 1u); // H and H + 60 share the 90-second bucket starting at H
    EXPECT_NEAR(ninety[0].value, 121.0, 1e-9);
}

TEST(HistoryQueries, WindowRuleChoosesMinuteOrHourTables)
{
    auto store = memoryStore();
    const double now = double(H) + 700'000;
    const double edge = now - 601200;
    ASSERT_FALSE(store->write({app("a")}, {minute("a", std::int64_t(edge) + 60, 1'000'000'000)}, {}, {}, H));
    // Only minute rows exist: the window starting exactly at the edge sees them, one second earlier does not.
    EXPECT_EQ(store->series(HistoryMetric::cpu, edge, now, 3600, std::nullopt, now).size(), 1u);
    EXPECT_TRUE(store->series(HistoryMetric::cpu, edge - 1, now, 3600, std::nullopt, now).empty());
    EXPECT_EQ(store->topApps(edge, now, 5, true, now).size(), 1u);
    EXPECT_TRUE(store->topApps(edge - 1, now, 5, true, now).empty());
}

TEST(HistoryQueries, HeatUsesHottestMinuteOrHourlyPeaksAndSkipsEmptyBuckets)
{
    auto store = memoryStore();
    auto m1 = systemMinute(H), m2 = systemMinute(H + 60), blank = systemMinute(H + 7200);
    m1.tempCPU = 50;
    m2.tempCPU = 70;
    ASSERT_FALSE(store->write({}, {}, {}, {m1, m2, blank}, H));
    auto minutes = store->series(HistoryMetric::heat, H, H + 10800, 3600, std::nullopt, H + 10800);
    EXPECT_EQ(minutes, (std::vector<SeriesPoint>{{double(H), 70}}));
    ASSERT_FALSE(store->rollUp(H + 10800));
    const double later = H + 800'000;
    auto hours = store->series(HistoryMetric::heat, H, later, 3600, std::nullopt, later);
    EXPECT_EQ(hours, (std::vector<SeriesPoint>{{double(H), 70}}));
}

TEST(HistoryQueries, TopAppsOrderAndEnergyDefaults)
{
    auto store = memoryStore();
    auto a = minute("a", H, 5), b = minute("b", H, 9), c = minute("c", H, 1);
    a.energyMJ = 100;
    b.energyMJ = 100;
    ASSERT_FALSE(store->write({app("a"), app("b"), app("c")}, {a, b, c}, {}, {}, H));
    auto byEnergy = store->topApps(H, H + 60, 10, false, H + 60);
    ASSERT_EQ(byEnergy.size(), 3u);
    EXPECT_EQ(byEnergy[0].app.key, "b");
    EXPECT_EQ(byEnergy[1].app.key, "a");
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
    stray = known;
    stray.start = H + 5;
    stray.end.reset();
    stray.appKey = "never";
    ASSERT_FALSE(store->write({app("a", "Alpha", "/opt/alpha")}, {}, {known, stray}, {}, H));
    auto list = store->incidents(H, H + 3600);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0].appKey);
    EXPECT_FALSE(list[0].appName);
    EXPECT_FALSE(list[0].end);
    EXPECT_EQ(list[1].appName, "Alpha");
    EXPECT_EQ(list[1].bundlePath, "/opt/alpha");
    EXPECT_DOUBLE_EQ(list[1].duration(), 390);
}

TEST(HistoryQueries, SystemMinuteAggregates)
{
    auto store = memoryStore();
    std::vector<SystemMinute> rows;
    std::optional<int> pressures[] = {std::nullopt, 0, 1, 2, 4};
    for (int i = 0; i < 5; ++i) {
        auto row = systemMinute(H + 60 * i);
        row.pressure = pressures[i].value_or(0);
        row.netIn = i < 3 ? 6000 : 0;
        rows.push_back(row);
    }
    rows[0].powerW = 10;
    rows[1].powerW = 20;
    ASSERT_FALSE(store->write({}, {}, {}, rows, H));
    EXPECT_EQ(store->pressureMinutes(H, H + 300), (PressureMinutes{2, 1, 2}));
    EXPECT_EQ(store->systemEnergyJoules(H, H + 300), 1800);
    EXPECT_FALSE(store->systemEnergyJoules(H + 120, H + 300));
    auto network = store->networkSeries(H, H + 180, 180);
    ASSERT_EQ(network.down.size(), 1u);
    EXPECT_DOUBLE_EQ(network.down[0].value, 100);
    EXPECT_EQ(store->networkBytes(H, H + 300), (NetworkTotals{18000, 0}));
}

TEST(HistoryQueries, EmptyResultsAndCoverage)
{
    auto store = memoryStore();
    FixedOffsetCalendar utc;
    auto days = store->writtenPerDay(7, H + 100, utc);
    ASSERT_EQ(days.size(), 7u);
    EXPECT_DOUBLE_EQ(days.back().day, *utc.startOfDay(H + 100));
    EXPECT_DOUBLE_EQ(days.back().bytes, 0);
    EXPECT_TRUE(store->writtenPerDay(0, H, utc).empty());
    EXPECT_FALSE(store->coverage());
    ASSERT_FALSE(store->write({app("a")}, {minute("a", H, 1), minute("a", H + 120, 1)}, {}, {}, H));
    EXPECT_EQ(store->coverage(), (HistoryCoverage{double(H), double(H + 120)}));
    ASSERT_FALSE(store->rollUp(H + 800'000)); // minutes pruned; only hour rows remain
    EXPECT_FALSE(store->coverage());
}

TEST(HistoryQueries, WrittenPerDayFollowsTheCalendar)
{
    auto store = memoryStore();
    FixedOffsetCalendar plusTwo(7200);
    const double now = 1'700'000'000;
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
    db::DatabasePool::open(path, {}, error); // a SQLite file with no history schema
    auto store = HistoryStore::openReadOnly(path, error);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->series(HistoryMetric::memory, 0, 1e10, 60, std::nullopt, 1e10).empty());
    EXPECT_EQ(store->pressureMinutes(0, 1e10), PressureMinutes{});
    EXPECT_EQ(store->totalEnergyMJ(0, 1e10, 1e10), 0);
    EXPECT_EQ(store->networkSeries(0, 1e10, 60), NetworkSeries{});
    EXPECT_EQ(store->rowCount(HistoryTable::incident), 0);
}
