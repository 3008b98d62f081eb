/*
 * Checks what write and rollUp leave in the SQLite tables. Rows go in through write as per-minute
 * data; rollUp then folds finished hours into the hour tables, prunes minutes older than a week
 * and moves the last_rollup_hour mark, which decides where the next call begins. Results are read
 * back with SQL through read, or with rowCount, meta and series. Both write and rollUp return an
 * error that is false on success, hence the ASSERT_FALSE around them.
 */
#include "HistoryTestSupport.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Copies the row out of read's callback so that it can be checked afterwards. If nothing matches,
// the result is an empty row, so a query whose columns are indexed must find something.
db::DatabaseRow row(HistoryStore& store, const std::string& sql, db::DatabaseArguments arguments = {})
{
    db::DatabaseRow found;
    store.read(
        [&](db::DatabaseConnection& c) { found = c.fetchRow(sql, arguments).value_or(db::DatabaseRow{}); });
    return found;
}

} // namespace

TEST(HistoryWrites, AppsAreUpsertedKeepingIdKindFirstSeenAndPath)
{
    auto store = memoryStore();
    ASSERT_FALSE(store->write({app("k", "Old", "/opt/Old.app")}, {}, {}, {}, 100));
    auto before = row(*store, "SELECT id FROM app WHERE key = 'k'");
    // Differs from the stored app in name, kind and path, but only the name may change. The kind
    // stays "app", and a missing path must not erase the known one.
    AppRecord renamed{"k", "New", "macos", std::nullopt};
    ASSERT_FALSE(store->write({renamed}, {}, {}, {}, 200));
    auto after = row(*store, "SELECT id, name, kind, bundle_path, first_seen FROM app WHERE key = 'k'");
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1].text(), "New");
    EXPECT_EQ(after[2].text(), "app");
    EXPECT_EQ(after[3].text(), "/opt/Old.app");
    EXPECT_EQ(after[4].integer(), 100);
}

TEST(HistoryWrites, UnknownKeysAreSkippedAndRepeatsReplace)
{
    auto store = memoryStore();
    auto first = minute("a", 60, 1);
    auto second = minute("a", 60, 2);
    // The key "ghost" has no app record, so its sample is skipped without failing the batch. Of
    // the two rows for "a" at 60, the later in the list wins and leaves 2.
    ASSERT_FALSE(
        store->write({app("a")}, {first, minute("ghost", 60, 9), second}, {}, {systemMinute(60)}, 100));
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 1);
    EXPECT_EQ(row(*store, "SELECT cpu_ns FROM sample_minute")[0].integer(), 2);
    EXPECT_EQ(store->rowCount(HistoryTable::systemMinute), 1);
}

TEST(HistoryWrites, SystemTemperatureTakesTheHottestReading)
{
    auto store = memoryStore();
    // With both readings 80 wins over 60, the CPU reading serves when it is alone, and without a
    // reading the column is NULL and not 0.
    auto both = systemMinute(60), cpuOnly = systemMinute(120), neither = systemMinute(180);
    both.tempMax = 80;
    both.tempCPU = 60;
    cpuOnly.tempCPU = 60;
    ASSERT_FALSE(store->write({}, {}, {}, {both, cpuOnly, neither}, 100));
    EXPECT_EQ(row(*store, "SELECT temp_cpu FROM system_minute WHERE t = 60")[0].real(), 80);
    EXPECT_EQ(row(*store, "SELECT temp_cpu FROM system_minute WHERE t = 120")[0].real(), 60);
    EXPECT_TRUE(row(*store, "SELECT temp_cpu FROM system_minute WHERE t = 180")[0].isNull());
}

TEST(HistoryWrites, IncidentsAlwaysAddRows)
{
    auto store = memoryStore();
    Incident open;
    // The fraction is cut off on the way in, so 100.9 is stored as 100.
    open.start = 100.9;
    open.rule = "cpu";
    open.title = "Busy";
    // Unlike a sample, an incident with an unknown app is still stored, with a NULL app_id.
    // Nothing filters duplicates either, so passing it twice gives two rows.
    open.appKey = "never-stored";
    ASSERT_FALSE(store->write({}, {}, {open, open}, {}, 100));
    EXPECT_EQ(store->rowCount(HistoryTable::incident), 2);
    auto stored = row(*store, "SELECT start, end, app_id FROM incident");
    EXPECT_EQ(stored[0].integer(), 100);
    EXPECT_TRUE(stored[1].isNull());
    EXPECT_TRUE(stored[2].isNull());
}

TEST(HistoryWrites, RollUpFoldsFinishedHoursOnce)
{
    auto store = memoryStore();
    // Integer division rounds down to a full hour, the form in which hour rows and the mark are
    // stored.
    const std::int64_t h = 1'700'000'000 / 3600 * 3600;
    auto a = minute("a", h, 30'000'000'000);
    a.memAvg = 100;
    a.memMax = 150;
    auto b = minute("a", h + 60, 90'000'000'000, 1);
    b.memAvg = 201;
    b.memMax = 300;
    // Lies in the hour still running when rollUp is called, so it must not produce an hour row
    // yet.
    auto current = minute("a", h + 3600, 5);
    auto s1 = systemMinute(h), s2 = systemMinute(h + 60);
    s1.cpu = 10;
    s2.cpu = 30;
    s1.tempMax = 70;
    s2.tempMax = 90;
    ASSERT_FALSE(store->write({app("a")}, {a, b, current}, {}, {s1, s2}, h));
    ASSERT_FALSE(store->rollUp(h + 3600 + 1800)); // 12:30 -> hours before 12:00

    // CPU adds up to 30 + 90 = 120 s, and memory averages to (100 + 201) / 2 = 150.5 before
    // truncation. The maximum and the source take the larger value, and a column that was not
    // measured stays NULL.
    auto hour = row(*store, "SELECT t, cpu_ns, mem_avg, mem_max, source, net_in FROM sample_hour");
    EXPECT_EQ(hour[0].integer(), h);
    EXPECT_EQ(hour[1].integer(), 120'000'000'000);
    EXPECT_EQ(hour[2].integer(), 150); // average truncated
    EXPECT_EQ(hour[3].integer(), 300);
    EXPECT_EQ(hour[4].integer(), 1);
    EXPECT_TRUE(hour[5].isNull());
    EXPECT_EQ(store->rowCount(HistoryTable::sampleHour), 1);
    auto system = row(*store, "SELECT cpu_pct, cpu_pct_max, temp_cpu_max FROM system_hour");
    EXPECT_EQ(system[0].real(), 20);
    EXPECT_EQ(system[1].real(), 30);
    EXPECT_EQ(system[2].real(), 90);
    EXPECT_EQ(store->meta("last_rollup_hour"), std::to_string(h + 3600));

    // A late minute for an hour already rolled up stays out of the hour table...
    ASSERT_FALSE(store->write({}, {minute("a", h + 120, 7)}, {}, {}, h));
    ASSERT_FALSE(store->rollUp(h + 3600 + 1900));
    EXPECT_EQ(row(*store, "SELECT cpu_ns FROM sample_hour WHERE t = ?", {h})[0].integer(), 120'000'000'000);
    // ...unless the write lowers the roll-up mark, as an import of earlier days does.
    ASSERT_FALSE(store->write({}, {minute("a", h + 180, 8)}, {}, {}, h, double(h + 180)));
    EXPECT_EQ(store->meta("last_rollup_hour"), std::to_string(h));
    ASSERT_FALSE(store->rollUp(h + 3600 + 2000));
    // The hour is summed again from its minutes and replaces the old row: 120 s plus 7 and 8 ns.
    // Adding to the old row would count the 120 s twice.
    EXPECT_EQ(row(*store, "SELECT cpu_ns FROM sample_hour WHERE t = ?", {h})[0].integer(), 120'000'000'015);
}

TEST(HistoryWrites, RetentionCutsCountFromNow)
{
    auto store = memoryStore();
    const std::int64_t now = 2'000'000'000;
    // Minutes are kept for 604800 s, a week. The row exactly at the cut stays, and the one a
    // second older goes.
    const std::int64_t cut = now - 604800;
    ASSERT_FALSE(store->write({app("a")}, {minute("a", cut, 1), minute("a", cut - 1, 1)}, {},
                              {systemMinute(cut), systemMinute(cut - 1)}, now));
    ASSERT_FALSE(store->rollUp(double(now)));
    EXPECT_EQ(row(*store, "SELECT COUNT(*), MIN(t) FROM sample_minute")[0].integer(), 1);
    EXPECT_EQ(row(*store, "SELECT MIN(t) FROM sample_minute")[0].integer(), cut);
    EXPECT_EQ(row(*store, "SELECT MIN(t) FROM system_minute")[0].integer(), cut);
}

TEST(HistoryWrites, RollUpOfAnEmptyDatabaseOnlySetsTheMark)
{
    auto store = memoryStore();
    // The mark is rounded down to the hour, 7200.5 to 7200, and moves even when there is nothing
    // to fold.
    ASSERT_FALSE(store->rollUp(7200.5));
    EXPECT_EQ(store->meta("last_rollup_hour"), "7200");
    EXPECT_EQ(store->rowCount(HistoryTable::sampleHour), 0);
}

TEST(HistoryWrites, ADayRolledUpAfterAnEightDayGapKeepsItsHoursAndGivesSpaceBack)
{
    // Declared before the store, so the store is destroyed first and the folder is deleted after
    // it.
    TempFolder folder;
    db::DatabaseError error;
    auto store = HistoryStore::open((folder.path / "history.sqlite").string(), error);
    ASSERT_TRUE(store) << error.message;
    const std::int64_t day = 1'800'000'000 / 86400 * 86400;
    std::vector<AppRecord> apps{app("a"), app("b")};
    std::vector<MinuteSample> minutes;
    std::vector<SystemMinute> system;
    for (std::int64_t t = day; t < day + 86400; t += 60) {
        minutes.push_back(minute("a", t, 1'000'000'000));
        minutes.push_back(minute("b", t, 2'000'000'000));
        auto row = systemMinute(t);
        row.cpu = double(t - day) / 3600; // the hour of the day
        system.push_back(row);
    }
    ASSERT_FALSE(store->write(apps, minutes, {}, system, double(day)));
    // Rolled up during the day, as the recorder does, then not again until eight days later.
    ASSERT_FALSE(store->rollUp(double(day + 6 * 3600 + 120)));
    const double later = double(day + 9 * 86400 + 30);
    // The first call folded 00:00 to 05:59. The other eighteen hours are now older than the week
    // minutes are kept, so this call must fold them before it prunes, or they would be lost.
    ASSERT_FALSE(store->rollUp(later));

    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 0);
    EXPECT_EQ(store->rowCount(HistoryTable::systemMinute), 0);
    EXPECT_EQ(store->rowCount(HistoryTable::sampleHour), 48);
    EXPECT_EQ(store->rowCount(HistoryTable::systemHour), 24);
    auto hours =
        store->series(HistoryMetric::cpu, double(day), double(day + 86400), 86400, std::string("b"), later);
    ASSERT_EQ(hours.size(), 1u);
    // 1440 minutes of 2 s each. This series is in seconds of CPU, not percent.
    EXPECT_DOUBLE_EQ(hours[0].value, 2880);
    auto hourly =
        store->series(HistoryMetric::systemCPU, double(day), double(day + 86400), 3600, std::nullopt, later);
    ASSERT_EQ(hourly.size(), 24u);
    // Minute m of that hour holds 23 + m / 60, and the mean of 0 to 59 is 29.5, which gives 59 /
    // 120.
    EXPECT_NEAR(hourly[23].value, 23 + 59.0 / 120, 1e-9); // the average of 23:00 .. 23:59
    std::optional<long long> free;
    store->read([&](db::DatabaseConnection& c) { free = c.fetchValue("PRAGMA freelist_count")->integer(); });
    EXPECT_EQ(free, 0); // the pruned minutes' pages went back to the file system
}
