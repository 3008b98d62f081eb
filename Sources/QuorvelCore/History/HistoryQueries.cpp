// The questions history answers. Each runs on a reader connection and gives its empty result when the
// database cannot answer.
#include "QuorvelCore/History/HistoryStore.hpp"

#include "QuorvelCore/History/HistoryNumbers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorvel {

using db::DatabaseConnection;
using db::DatabaseRow;

namespace {

// Gives every query a whole, positive width, so the SQL never divides by zero. 90.7 becomes 90;
// NaN, infinity and anything under a minute become 60, as rows are no finer than that. The upper
// cap keeps the cast in range.
std::int64_t bucketWidth(double bucket)
{
    if (!std::isfinite(bucket) || bucket < 60)
        return 60;
    return bucket > 1e12 ? std::int64_t(1e12) : static_cast<std::int64_t>(std::trunc(bucket));
}

// Minute tables for windows that start within the minute retention (less an hour), hour tables before that.
bool readsMinutes(double from, double now)
{
    // Only the start of the window decides, so one query reads one table even when the window runs
    // up to now. Queries whose results are compared need the same `from` and `now`.
    return from >= now - HistoryStore::minuteWindow;
}

// App sample rows are keyed by (app_id, t). Reading a time range app by app walks the table in key order, a
// few times faster than going through the time index with a key lookup per row; every sample row has its app
// (foreign keys are enforced), so the result is the same.
constexpr const char* byApp = "s.app_id IN (SELECT id FROM app) AND ";

// SUM, AVG and MAX give NULL when they have no values to work on; this turns that into a number.
double realOr(const db::DatabaseValue& value, double fallback)
{
    return value.real().value_or(fallback);
}

} // namespace

// Assembles one statement from a table, an expression and a filter chosen by metric, age of the
// window and app. Only fixed text is joined into the SQL; the key, times and widths are bound, and
// must be added in the order of their placeholders.
std::vector<SeriesPoint> HistoryStore::series(HistoryMetric metric, double from, double to, double bucket,
                                              const std::optional<std::string>& appKey, double now) const
{
    const bool minutes = readsMinutes(from, now);
    const bool appMetric = metric == HistoryMetric::cpu || metric == HistoryMetric::energy;
    std::string expression;
    switch (metric) {
    case HistoryMetric::cpu:
        expression = "SUM(s.cpu_ns)";
        break;
    case HistoryMetric::energy:
        expression = "SUM(COALESCE(s.energy_mj, 0))";
        break;
    case HistoryMetric::memory:
        expression = "AVG(s.mem_used)";
        break;
    case HistoryMetric::heat:
        // Hour rows carry their own maximum column, so a short peak survives the roll-up.
        expression = minutes ? "MAX(s.temp_cpu)" : "MAX(s.temp_cpu_max)";
        break;
    case HistoryMetric::systemCPU:
        expression = "AVG(s.cpu_pct)";
        break;
    case HistoryMetric::battery:
        expression = "AVG(s.battery_pct)";
        break;
    }
    // All apps over recent minutes: the per-minute totals hold the same sums, one row a minute.
    const bool allAppsByMinute = appMetric && !appKey && minutes;
    std::string table = allAppsByMinute ? "minute_total"
                        : appMetric     ? (minutes ? "sample_minute" : "sample_hour")
                                        : (minutes ? "system_minute" : "system_hour");
    if (allAppsByMinute)
        expression = metric == HistoryMetric::cpu ? "SUM(s.cpu_ns)" : "SUM(s.energy_mj)";
    const std::int64_t width = bucketWidth(bucket);
    // Both operands are integers, so the division rounds down to the bucket start: t = 7260 with
    // width 1800 gives 4 * 1800 = 7200. Buckets align to the Unix epoch and not to `from`, so the
    // first date can lie before `from`.
    std::string sql = "SELECT (s.t / ?) * ? AS b, " + expression + " FROM " + table + " s";
    db::DatabaseArguments arguments{width, width};
    // The window is half open, so a row on the border of two adjacent windows is counted once.
    if (appMetric && appKey) {
        sql += " JOIN app a ON a.id = s.app_id WHERE a.key = ? AND s.t >= ? AND s.t < ?";
        arguments.insert(arguments.end(), {*appKey, wholeNumber(from), wholeNumber(to)});
    } else {
        sql += std::string(" WHERE ") + (appMetric && !allAppsByMinute ? byApp : "") + "s.t >= ? AND s.t < ?";
        arguments.insert(arguments.end(), {wholeNumber(from), wholeNumber(to)});
    }
    sql += " GROUP BY b ORDER BY b";

    std::vector<SeriesPoint> points;
    read([&](DatabaseConnection& c) {
        auto error = c.query(sql, arguments, [&](const DatabaseRow& row) {
            double date = realOr(row[0], 0);
            // For an app metric NULL means nothing was used and becomes a zero point; for a system
            // metric it means no reading, and the bucket is left out so the curve shows a gap.
            if (row[1].isNull()) {
                if (appMetric)
                    points.push_back({date, 0});
            } else {
                double value = realOr(row[1], 0);
                // CPU time is stored in nanoseconds and returned in seconds; other metrics keep
                // their stored unit.
                points.push_back({date, metric == HistoryMetric::cpu ? value * 1e-9 : value});
            }
            return true;
        });
        // Rows delivered before an error are dropped, so a caller sees either the full answer or
        // none, not a truncated curve.
        if (error)
            points.clear();
    });
    return points;
}

// Reads the per-minute totals whatever the age of the window, so it takes no `now`. A bucket
// without rows is absent rather than zero, and callers can count the result to learn how much was
// recorded.
std::vector<CPUBucket> HistoryStore::cpuSeries(double from, double to, double bucket) const
{
    const std::int64_t width = bucketWidth(bucket);
    std::vector<CPUBucket> buckets;
    read([&](DatabaseConnection& c) {
        auto error = c.query("SELECT (t / ?) * ? AS b, SUM(cpu_ns) FROM minute_total WHERE t >= ? AND t < ? "
                             "GROUP BY b ORDER BY b",
                             {width, width, wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
                                 buckets.push_back({realOr(row[0], 0), realOr(row[1], 0) / 1e9});
                                 return true;
                             });
        if (error)
            buckets.clear();
    });
    return buckets;
}

// Merges two queries: the first makes one entry per system minute, the second hangs each app's
// share on its minute. The first must be sorted by time because the merge uses a binary search.
std::vector<CPUMinute> HistoryStore::cpuMinutes(double from, double to, int cores) const
{
    // A minute of CPU time on every core is 100 % of the machine.
    const double fullMinute = 60e9 * std::max(cores, 1) / 100;
    std::vector<CPUMinute> minutes;
    read([&](DatabaseConnection& c) {
        auto error = c.query("SELECT t, cpu_pct FROM system_minute WHERE t >= ? AND t < ? ORDER BY t",
                             {wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
                                 minutes.push_back({realOr(row[0], 0), realOr(row[1], 0), {}});
                                 return true;
                             });
        if (!error)
            error =
                c.query(std::string("SELECT s.t, a.key, s.cpu_ns FROM sample_minute s JOIN app a ON a.id = "
                                    "s.app_id WHERE ") +
                            byApp + "s.t >= ? AND s.t < ? ORDER BY s.t",
                        {wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
                            const double t = realOr(row[0], 0);
                            // lower_bound finds the first minute not before t, so the equality
                            // test below is needed to reject a neighbour. App rows of a minute
                            // without a system row are dropped.
                            auto minute = std::lower_bound(
                                minutes.begin(), minutes.end(), t,
                                [](const CPUMinute& m, double start) { return m.start < start; });
                            // fullMinute is the CPU time worth one percent: with 8 cores it is
                            // 4.8e9 ns, so an app that used 2.4e9 ns gets a share of 0.5.
                            if (minute != minutes.end() && minute->start == t)
                                minute->shares.emplace_back(row[1].text().value_or(""),
                                                            realOr(row[2], 0) / fullMinute);
                            return true;
                        });
        // A failure of either query empties the result, so minutes are not returned with their
        // shares missing.
        if (error)
            minutes.clear();
    });
    return minutes;
}

// Sums per app over the window and ranks by CPU or energy. Missing energy counts as zero, and
// equal energy is ordered by CPU, so apps without energy figures still come out busiest first.
std::vector<AppTotal> HistoryStore::topApps(double from, double to, int limit, bool byCPU, double now) const
{
    std::string table = readsMinutes(from, now) ? "sample_minute" : "sample_hour";
    std::string sql = "SELECT a.key, a.name, a.kind, a.bundle_path, SUM(s.cpu_ns) AS cpu, "
                      "SUM(COALESCE(s.energy_mj, 0)) AS energy FROM " +
                      table + " s JOIN app a ON a.id = s.app_id WHERE " + byApp +
                      "s.t >= ? AND s.t < ? GROUP BY s.app_id " +
                      (byCPU ? "ORDER BY cpu DESC" : "ORDER BY energy DESC, cpu DESC") + " LIMIT ?";
    std::vector<AppTotal> totals;
    read([&](DatabaseConnection& c) {
        // SQLite reads a negative LIMIT as no limit, so a negative value is raised to 0 and
        // returns nothing.
        auto error = c.query(sql, {wholeNumber(from), wholeNumber(to), std::max(limit, 0)},
                             [&](const DatabaseRow& row) {
                                 AppTotal total;
                                 total.app = {row[0].text().value_or(""), row[1].text().value_or(""),
                                              row[2].text().value_or(""), row[3].text()};
                                 total.cpuSeconds = realOr(row[4], 0) / 1e9;
                                 total.energyMJ = realOr(row[5], 0);
                                 totals.push_back(std::move(total));
                                 return true;
                             });
        if (error)
            totals.clear();
    });
    return totals;
}

// Chooses minutes or hours by the same rule as topApps, so a share of this total compares matching
// periods. An empty window and a failed query both give 0, so check it before dividing.
double HistoryStore::totalEnergyMJ(double from, double to, double now) const
{
    const std::string sql = readsMinutes(from, now)
                                ? "SELECT SUM(energy_mj) FROM minute_total WHERE t >= ? AND t < ?"
                                : "SELECT SUM(COALESCE(s.energy_mj, 0)) FROM sample_hour s WHERE " +
                                      std::string(byApp) + "s.t >= ? AND s.t < ?";
    double total = 0;
    read([&](DatabaseConnection& c) {
        if (auto value = c.fetchValue(sql, {wholeNumber(from), wholeNumber(to)}))
            total = realOr(*value, 0);
    });
    return total;
}

std::optional<HistoryCoverage> HistoryStore::coverage() const
{
    std::optional<HistoryCoverage> result;
    read([&](DatabaseConnection& c) {
        auto row = c.fetchRow("SELECT MIN(t), MAX(t) FROM sample_minute");
        // MIN and MAX over an empty table still return a row, filled with NULL, so having a row
        // does not prove there is data.
        if (row && !(*row)[0].isNull() && !(*row)[1].isNull())
            result = HistoryCoverage{realOr((*row)[0], 0), realOr((*row)[1], 0)};
    });
    return result;
}

// The outer MIN ignores the NULL of an empty table, so the result is empty only when all four
// tables are, or when the query fails.
std::optional<double> HistoryStore::oldestRecord() const
{
    std::optional<double> oldest;
    read([&](DatabaseConnection& c) {
        // Each MIN over its table's key or time index is one index lookup.
        auto value = c.fetchValue("SELECT MIN(t) FROM (SELECT MIN(t) AS t FROM sample_minute UNION ALL "
                                  "SELECT MIN(t) FROM sample_hour UNION ALL SELECT MIN(t) FROM system_minute "
                                  "UNION ALL SELECT MIN(t) FROM system_hour)");
        if (value && !value->isNull())
            oldest = value->real();
    });
    return oldest;
}

// Selects by start alone: an incident that began before `from` is left out even if it ran into the
// window. The id breaks ties, so incidents with equal starts keep a fixed order that callers can
// rely on.
std::vector<Incident> HistoryStore::incidents(double from, double to) const
{
    std::vector<Incident> list;
    read([&](DatabaseConnection& c) {
        auto error = c.query(
            "SELECT i.id, i.start, i.end, i.rule, i.state, i.peak_value, i.peak_metric, i.title, i.source, "
            "a.key, a.name, a.bundle_path FROM incident i LEFT JOIN app a ON a.id = i.app_id "
            "WHERE i.start >= ? AND i.start < ? ORDER BY i.start ASC, i.id ASC",
            {wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
                Incident incident;
                incident.id = row[0].integer();
                incident.start = realOr(row[1], 0);
                // A NULL end stays empty instead of becoming 0, which would read as a date in
                // 1970.
                incident.end = row[2].real();
                incident.rule = row[3].text().value_or("");
                incident.state = static_cast<int>(row[4].integer().value_or(0));
                incident.peakValue = row[5].real();
                incident.peakMetric = row[6].text();
                incident.title = row[7].text().value_or("");
                incident.source = static_cast<int>(row[8].integer().value_or(0));
                // The LEFT JOIN keeps incidents without an app; their key, name and bundle path
                // stay empty.
                incident.appKey = row[9].text();
                incident.appName = row[10].text();
                incident.bundlePath = row[11].text();
                list.push_back(std::move(incident));
                return true;
            });
        if (error)
            list.clear();
    });
    return list;
}

// A comparison in SQLite yields 1 or 0, so each SUM counts rows. A missing pressure counts as
// normal: the values 0, NULL, 1, 2 and 4 give 2 normal, 1 warning and 2 critical.
PressureMinutes HistoryStore::pressureMinutes(double from, double to) const
{
    PressureMinutes counts;
    read([&](DatabaseConnection& c) {
        auto row = c.fetchRow("SELECT SUM(COALESCE(mem_pressure, 0) = 0), SUM(mem_pressure = 1), "
                              "SUM(mem_pressure IS NOT NULL AND mem_pressure NOT IN (0, 1)) "
                              "FROM system_minute WHERE t >= ? AND t < ?",
                              {wholeNumber(from), wholeNumber(to)});
        if (row) {
            counts.normal = (*row)[0].integer().value_or(0);
            counts.warning = (*row)[1].integer().value_or(0);
            counts.critical = (*row)[2].integer().value_or(0);
        }
    });
    return counts;
}

// Counts rows per bucket, so gaps in recording show up as lower counts. A day bucket read from 24
// hour rows gives 24 * 60 = 1440 minutes.
std::vector<RecordedMinutes> HistoryStore::recordedMinutes(double from, double to, double bucket, double now) const
{
    const bool minutes = readsMinutes(from, now);
    const std::int64_t width = bucketWidth(bucket);
    // An hour row stands for a recorded hour: the roll-up keeps no count of the minutes behind it.
    const std::string sql = std::string("SELECT (t / ?) * ? AS b, COUNT(*) * ") + (minutes ? "1" : "60") +
                            " FROM " + (minutes ? "system_minute" : "system_hour") +
                            " WHERE t >= ? AND t < ? GROUP BY b ORDER BY b";
    std::vector<RecordedMinutes> buckets;
    read([&](DatabaseConnection& c) {
        auto error = c.query(sql, {width, width, wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
            buckets.push_back({realOr(row[0], 0), row[1].integer().value_or(0)});
            return true;
        });
        if (error)
            buckets.clear();
    });
    return buckets;
}

// Each minute row adds its watts times 60 seconds: readings of 10 W, 20 W and NULL give 1800 J.
// Minutes without a reading add nothing and are not estimated.
std::optional<double> HistoryStore::systemEnergyJoules(double from, double to) const
{
    std::optional<double> joules;
    read([&](DatabaseConnection& c) {
        auto row =
            c.fetchRow("SELECT COUNT(power_w), SUM(power_w * 60.0) FROM system_minute WHERE t >= ? AND t < ?",
                       {wholeNumber(from), wholeNumber(to)});
        // COUNT(power_w) skips NULL, so a window without any power reading returns empty, distinct
        // from a measured 0 J.
        if (row && (*row)[0].integer().value_or(0) > 0)
            joules = realOr((*row)[1], 0);
    });
    return joules;
}

// Memory is averaged over the bucket while pressure takes its highest value, so one bad minute
// stays visible in a wide bucket.
std::vector<MemoryPoint> HistoryStore::memorySeries(double from, double to, double bucket, double now) const
{
    std::string table = readsMinutes(from, now) ? "system_minute" : "system_hour";
    const std::int64_t width = bucketWidth(bucket);
    std::vector<MemoryPoint> points;
    read([&](DatabaseConnection& c) {
        auto error = c.query("SELECT (t / ?) * ? AS b, AVG(mem_used), MAX(mem_pressure) FROM " + table +
                                 " WHERE t >= ? AND t < ? GROUP BY b ORDER BY b",
                             {width, width, wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
                                 // A bucket without a memory reading becomes a 0 point here,
                                 // whereas `series` leaves such a bucket out.
                                 points.push_back({realOr(row[0], 0), realOr(row[1], 0),
                                                   static_cast<int>(row[2].integer().value_or(0))});
                                 return true;
                             });
        if (error)
            points.clear();
    });
    return points;
}

// Sums minute rows only, so traffic older than the kept minutes is not included. Missing values
// and an empty window count as 0.
NetworkTotals HistoryStore::networkBytes(double from, double to) const
{
    NetworkTotals totals;
    read([&](DatabaseConnection& c) {
        auto row = c.fetchRow("SELECT SUM(net_in), SUM(net_out) FROM system_minute WHERE t >= ? AND t < ?",
                              {wholeNumber(from), wholeNumber(to)});
        if (row)
            totals = {realOr((*row)[0], 0), realOr((*row)[1], 0)};
    });
    return totals;
}

// Returns average rates per second, with one point for each direction in every bucket that has
// rows, so both lists have the same length and dates.
NetworkSeries HistoryStore::networkSeries(double from, double to, double bucket) const
{
    const std::int64_t width = bucketWidth(bucket);
    NetworkSeries result;
    read([&](DatabaseConnection& c) {
        auto error =
            c.query("SELECT (t / ?) * ? AS b, SUM(net_in), SUM(net_out), COUNT(*) FROM system_minute "
                    "WHERE t >= ? AND t < ? GROUP BY b ORDER BY b",
                    {width, width, wholeNumber(from), wholeNumber(to)}, [&](const DatabaseRow& row) {
                        double date = realOr(row[0], 0);
                        // Divides by the time recorded, not by the bucket width, so a gap does not
                        // lower the rate: 6,000,000 bytes over 10 rows is 10,000 per second even
                        // in a 1800 s bucket.
                        double seconds =
                            double(std::max<std::int64_t>(row[3].integer().value_or(0), 1)) * 60.0;
                        result.down.push_back({date, realOr(row[1], 0) / seconds});
                        result.up.push_back({date, realOr(row[2], 0) / seconds});
                        return true;
                    });
        if (error)
            result = {};
    });
    return result;
}

// Gives one total per calendar day, oldest first and ending with today: days = 3 runs k through 2,
// 1 and 0. Nothing is returned for a count of zero or less, or when the calendar cannot place
// today.
std::vector<DayBytes> HistoryStore::writtenPerDay(int days, double now, const Calendar& calendar) const
{
    std::vector<DayBytes> result;
    if (days <= 0)
        return result;
    auto today = calendar.startOfDay(now);
    if (!today)
        return result;
    for (int k = days - 1; k >= 0; --k) {
        auto start = calendar.addingDays(*today, -k);
        if (!start)
            continue;
        // The end comes from the calendar and not from adding 86400, because a day with a clock
        // change lasts 23 or 25 hours and its edge would otherwise fall in the wrong day.
        auto end = calendar.addingDays(*start, 1);
        if (!end)
            continue;
        double bytes = 0;
        // Each day is a query of its own. A day without rows, or whose query fails, keeps its 0
        // and is still listed, so the result shows no hole there.
        read([&](DatabaseConnection& c) {
            if (auto value = c.fetchValue("SELECT SUM(disk_write) FROM minute_total WHERE t >= ? AND t < ?",
                                          {wholeNumber(*start), wholeNumber(*end)}))
                bytes = realOr(*value, 0);
        });
        result.push_back({*start, bytes});
    }
    return result;
}

} // namespace quorvel
