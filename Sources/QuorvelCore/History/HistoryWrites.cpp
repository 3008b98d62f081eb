// The two ways history is written: a caller's batch of minutes, and the hourly roll-up.
#include "QuorvelCore/History/HistoryStore.hpp"

#include "QuorvelCore/History/HistoryNumbers.hpp"

#include <cmath>
#include <set>
#include <string>
#include <unordered_map>

namespace quorvel {

using db::DatabaseConnection;
using db::DatabaseError;

namespace {

// Integer division drops the remainder, so 7300 becomes 7200. It rounds down for times from 1970
// on; a negative time would round towards zero.
std::int64_t hourStart(std::int64_t seconds)
{
    return seconds / 3600 * 3600;
}

// On a known key only the name and, if one is given, the bundle path change. The kind and
// first-seen time keep the values from the first insert, and a missing path never erases a stored
// one.
std::optional<DatabaseError> storeApps(DatabaseConnection& c, const std::vector<AppRecord>& apps, double now)
{
    // An upsert, never a replace: the row keeps its id, which samples and incidents point to.
    static constexpr const char* sql =
        "INSERT INTO app (key, name, kind, bundle_path, first_seen) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(key) DO UPDATE SET name = excluded.name, "
        "bundle_path = COALESCE(excluded.bundle_path, app.bundle_path)";
    for (const auto& app : apps)
        if (auto error = c.execute(sql, {app.key, app.name, app.kind, app.bundlePath, wholeNumber(now)}))
            return error;
    return std::nullopt;
}

// Reads the key-to-id map of the whole app table. An absent result means the query failed, while
// an empty map is a valid answer for an empty table.
std::optional<std::unordered_map<std::string, std::int64_t>> appIds(DatabaseConnection& c)
{
    std::unordered_map<std::string, std::int64_t> ids;
    auto error = c.query("SELECT id, key FROM app", {}, [&](const db::DatabaseRow& row) {
        // A row without an integer id or a text key is left out, so its samples count as belonging
        // to an unknown app.
        if (auto id = row[0].integer(); id && row[1].text())
            ids.emplace(*row[1].text(), *id);
        return true;
    });
    if (error)
        return std::nullopt;
    return ids;
}

std::optional<DatabaseError> storeMinutes(DatabaseConnection& c, const std::vector<MinuteSample>& minutes,
                                          const std::unordered_map<std::string, std::int64_t>& ids)
{
    static constexpr const char* sql =
        "INSERT OR REPLACE INTO sample_minute (app_id, t, cpu_ns, mem_avg, mem_max, energy_mj, gpu_ns, "
        "ane_mj, "
        "disk_read, disk_write, wakeups, source) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (const auto& m : minutes) {
        auto id = ids.find(m.appKey);
        // A sample whose app has no row is dropped without an error. Callers must therefore pass
        // the app in the same batch or have stored it before.
        if (id == ids.end())
            continue;
        if (auto error = c.execute(sql, {id->second, m.t, m.cpuNS, m.memAvg, m.memMax, m.energyMJ, m.gpuNS,
                                         m.aneMJ, m.diskRead, m.diskWrite, m.wakeups, m.source}))
            return error;
    }
    return std::nullopt;
}

// Sums the apps' rows of every minute the batch touched again, so a minute written twice (its rows replaced)
// is counted once.
std::optional<DatabaseError> updateMinuteTotals(DatabaseConnection& c,
                                                const std::vector<MinuteSample>& minutes)
{
    // Missing energy and disk readings count as 0. The GROUP BY also matters for a minute with no
    // rows, for instance when all its samples were dropped: it yields no row, where a bare SUM
    // would yield one of nulls.
    static constexpr const char* sql =
        "INSERT OR REPLACE INTO minute_total (t, cpu_ns, energy_mj, disk_write) "
        "SELECT t, SUM(cpu_ns), SUM(COALESCE(energy_mj, 0)), SUM(COALESCE(disk_write, 0)) "
        "FROM sample_minute WHERE t = ? GROUP BY t";
    // A batch usually holds many apps for the same minute; the set makes each minute's sum run
    // once.
    std::set<std::int64_t> touched;
    for (const auto& m : minutes)
        touched.insert(m.t);
    for (std::int64_t t : touched)
        if (auto error = c.execute(sql, {t}))
            return error;
    return std::nullopt;
}

std::optional<DatabaseError> storeSystem(DatabaseConnection& c, const std::vector<SystemMinute>& system)
{
    // The GPU temperature is a literal NULL, so 18 values are bound for 19 columns. Keep the list
    // of values in step with the column names when adding one.
    static constexpr const char* sql =
        "INSERT OR REPLACE INTO system_minute (t, cpu_pct, cpu_user_pct, cpu_sys_pct, load1, mem_used, "
        "mem_pressure, swap_used, compressed, gpu_pct, temp_cpu, temp_gpu, fan_rpm_max, power_w, "
        "battery_pct, "
        "on_battery, net_in, net_out, thermal_state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, "
        "?, ?, ?, ?)";
    for (const auto& s : system) {
        // The CPU temperature column takes the highest reading when there is one and the plain CPU
        // reading otherwise; with neither it stays null.
        std::optional<double> temperature = s.tempMax ? s.tempMax : s.tempCPU;
        if (auto error = c.execute(sql, {s.t, s.cpu, s.user, s.system, s.load1, s.memUsed, s.pressure,
                                         s.swapUsed, s.compressed, s.gpu, temperature, s.fanMax, s.powerW,
                                         s.battery, s.onBattery ? 1 : 0, s.netIn, s.netOut, s.thermal}))
            return error;
    }
    return std::nullopt;
}

std::optional<DatabaseError> storeIncidents(DatabaseConnection& c, const std::vector<Incident>& incidents,
                                            const std::unordered_map<std::string, std::int64_t>& ids)
{
    // A plain insert, unlike the minute rows: nothing here replaces an incident stored earlier, so
    // each incident should be passed once.
    static constexpr const char* sql =
        "INSERT INTO incident (start, end, rule, app_id, state, peak_value, peak_metric, title, source) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (const auto& incident : incidents) {
        // An incident of an unknown app is kept with a null app id, whereas a minute sample in
        // that position is dropped.
        std::optional<std::int64_t> appId;
        if (incident.appKey)
            if (auto id = ids.find(*incident.appKey); id != ids.end())
                appId = id->second;
        // Stays null for an incident that is still open.
        std::optional<std::int64_t> end;
        if (incident.end)
            end = wholeNumber(*incident.end);
        if (auto error =
                c.execute(sql, {wholeNumber(incident.start), end, incident.rule, appId, incident.state,
                                incident.peakValue, incident.peakMetric, incident.title, incident.source}))
            return error;
    }
    return std::nullopt;
}

// Moves the mark back to the hour of `from`, never forward. With the mark at 36000, a start of
// 7300 sets it to 7200, while 40000 gives 39600... which is not below the mark and changes
// nothing. Without a stored mark no row matches, which is fine because rollUp() then begins at 0.
std::optional<DatabaseError> lowerRollUpMark(DatabaseConnection& c, double from)
{
    std::int64_t hour = hourStart(wholeNumber(from));
    // The value is stored as text but compared as a number, since text order would put "9" after
    // "10".
    return c.execute("UPDATE meta SET value = CAST(? AS TEXT) WHERE key = 'last_rollup_hour' "
                     "AND CAST(value AS INTEGER) > ?",
                     {hour, hour});
}

} // namespace

std::optional<DatabaseError> HistoryStore::write(const std::vector<AppRecord>& apps,
                                                 const std::vector<MinuteSample>& minutes,
                                                 const std::vector<Incident>& incidents,
                                                 const std::vector<SystemMinute>& system, double now,
                                                 std::optional<double> rollUpFrom)
{
    // The order is needed: apps are stored before their ids are read, samples and incidents need
    // those ids, and the minute totals are summed from the sample rows just written. The first
    // error ends the batch.
    return writer_->write([&](DatabaseConnection& c) -> std::optional<DatabaseError> {
        if (auto error = storeApps(c, apps, now))
            return error;
        auto ids = appIds(c);
        if (!ids)
            return c.lastError();
        if (auto error = storeMinutes(c, minutes, *ids))
            return error;
        if (auto error = updateMinuteTotals(c, minutes))
            return error;
        if (auto error = storeSystem(c, system))
            return error;
        if (auto error = storeIncidents(c, incidents, *ids))
            return error;
        // Done in the same transaction as the samples, so new old minutes cannot be stored without
        // the next roll-up being told to visit them.
        if (rollUpFrom)
            return lowerRollUpMark(c, *rollUpFrom);
        return std::nullopt;
    });
}

// Folds the complete hours since the last mark into hour rows, advances the mark and then deletes
// what has passed its age limit. Repeating it within the same hour finds no new minutes to fold.
std::optional<DatabaseError> HistoryStore::rollUp(double now)
{
    const std::int64_t nowSeconds = wholeNumber(now);
    // The running hour is left out because its minutes are still arriving: at 36500 only rows
    // before 36000 are folded.
    const std::int64_t hour = hourStart(nowSeconds);
    auto failure = writer_->write([&](DatabaseConnection& c) -> std::optional<DatabaseError> {
        // Without a stored mark the roll-up covers every minute row there is.
        std::int64_t from = 0;
        if (auto stored =
                c.fetchValue("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'last_rollup_hour'"))
            from = stored->integer().value_or(0);
        // An absent value can mean a missing mark or a failed read; this check tells them apart,
        // so that a failure does not start the roll-up from 0.
        if (c.lastError())
            return c.lastError();

        // Minutes at 7200 and 7260 both land in the row for 7200. Amounts are summed and memory is
        // averaged, with its maximum kept apart. A sum over nulls alone stays null, so "not
        // measured" does not turn into 0. MAX(source) marks an hour as imported as soon as one of
        // its minutes was.
        if (auto error = c.execute(
                "INSERT OR REPLACE INTO sample_hour (app_id, t, cpu_ns, mem_avg, mem_max, energy_mj, gpu_ns, "
                "ane_mj, "
                "disk_read, disk_write, net_in, net_out, wakeups, source) "
                "SELECT app_id, (t / 3600) * 3600, SUM(cpu_ns), CAST(AVG(mem_avg) AS INTEGER), MAX(mem_max), "
                "SUM(energy_mj), SUM(gpu_ns), SUM(ane_mj), SUM(disk_read), SUM(disk_write), SUM(net_in), "
                "SUM(net_out), SUM(wakeups), MAX(source) "
                "FROM sample_minute WHERE t >= ? AND t < ? GROUP BY app_id, t / 3600",
                {from, hour}))
            return error;
        // Most levels are averaged and traffic is summed, while pressure, thermal state and
        // battery use take the hour's maximum, so one minute on battery marks the hour. CPU load
        // and CPU temperature are stored both as mean and as peak, because an average alone would
        // hide a short spike.
        if (auto error = c.execute(
                "INSERT OR REPLACE INTO system_hour (t, cpu_pct, cpu_user_pct, cpu_sys_pct, load1, mem_used, "
                "mem_pressure, swap_used, compressed, gpu_pct, temp_cpu, temp_gpu, fan_rpm_max, power_w, "
                "battery_pct, on_battery, net_in, net_out, thermal_state, cpu_pct_max, temp_cpu_max, "
                "fan_rpm_peak) "
                "SELECT (t / 3600) * 3600, AVG(cpu_pct), AVG(cpu_user_pct), AVG(cpu_sys_pct), AVG(load1), "
                "CAST(AVG(mem_used) AS INTEGER), MAX(mem_pressure), CAST(AVG(swap_used) AS INTEGER), "
                "CAST(AVG(compressed) AS INTEGER), AVG(gpu_pct), AVG(temp_cpu), MAX(temp_gpu), "
                "MAX(fan_rpm_max), "
                "AVG(power_w), AVG(battery_pct), MAX(on_battery), SUM(net_in), SUM(net_out), "
                "MAX(thermal_state), "
                "MAX(cpu_pct), MAX(temp_cpu), MAX(fan_rpm_max) "
                "FROM system_minute WHERE t >= ? AND t < ? GROUP BY t / 3600",
                {from, hour}))
            return error;
        // Advanced only after both inserts succeeded. This run stopped before `hour` and the next
        // one starts at it, so no hour is skipped or left between two runs.
        if (auto error =
                c.execute("INSERT INTO meta (key, value) VALUES ('last_rollup_hour', CAST(? AS TEXT)) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                          {hour}))
            return error;

        const std::int64_t minuteCut = wholeNumber(now - minuteRetention);
        const std::int64_t hourCut = wholeNumber(now - hourRetention);
        // Runs after both roll-ups, so that minutes already past their limit still reach the hour
        // rows before they go. Incidents are judged by their start and live as long as the hour
        // rows.
        const std::pair<const char*, std::int64_t> prunes[] = {
            {"DELETE FROM sample_minute WHERE t < ?", minuteCut},
            {"DELETE FROM minute_total WHERE t < ?", minuteCut},
            {"DELETE FROM system_minute WHERE t < ?", minuteCut},
            {"DELETE FROM sample_hour WHERE t < ?", hourCut},
            {"DELETE FROM system_hour WHERE t < ?", hourCut},
            {"DELETE FROM incident WHERE start < ?", hourCut},
        };
        for (const auto& [sql, cut] : prunes)
            if (auto error = c.execute(sql, {cut}))
                return error;
        return std::nullopt;
    });
    // The upkeep below is skipped when the roll-up failed, and the caller gets the error.
    if (failure)
        return failure;
    // Outside the transaction: give freed pages back a little at a time, then fold the hour's log into the
    // file (the writer does not checkpoint on its own). Their failures change nothing.
    writer_->withWriter([](DatabaseConnection& c) {
        // Frees at most 2000 pages per run. SQLite releases them while the statement is stepped,
        // so it has to be read to its end.
        c.fetchAll("PRAGMA incremental_vacuum(2000)");
        // A passive checkpoint copies what it can without waiting for readers or writers.
        c.fetchAll("PRAGMA wal_checkpoint(PASSIVE)");
    });
    return std::nullopt;
}

} // namespace quorvel
