#pragma once
// The history database: one SQLite file with minute-by-minute samples of every app and of the whole machine,
// their hourly roll-ups, incidents and a few named values. One store is shared by every thread; writes are
// serialised on the writer connection and reads run beside them.

#include "Platform/Database/DatabasePool.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/History/AppRecord.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/History/HistoryTable.hpp"
#include "QuorvelCore/History/Incident.hpp"
#include "QuorvelCore/History/MinuteSample.hpp"
#include "QuorvelCore/History/SystemMinute.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Where history's few log lines go: one line each, "Quorvel: " first.
using HistoryLog = std::function<void(const std::string& line)>;

class HistoryStore {
public:
    static constexpr double minuteRetention = 604800;
    static constexpr double hourRetention = 31536000;
    // Windows starting at least this long ago read the hour tables: one hour less than the minute retention.
    static constexpr double minuteWindow = 601200;

    // Opens or creates the file (0600, in a 0700 folder) for reading and writing and brings its schema up to
    // date. A file whose pages are damaged is moved aside as "<name>.damaged-<UTC time>", with one line to
    // `log` (standard error when empty), and a fresh file takes its place.
    static std::unique_ptr<HistoryStore> open(const std::string& path, db::DatabaseError& error,
                                              HistoryLog log = {});
    // Opens an existing file read-only, without migrating it; waits up to 2 s for a lock. A file this process
    // cannot really read (a write-ahead-log file in a folder it may not write to) fails here rather than
    // answering every query empty.
    static std::unique_ptr<HistoryStore> openReadOnly(const std::string& path, db::DatabaseError& error);
    // An empty store in memory with schema v1.
    static std::unique_ptr<HistoryStore> inMemory(db::DatabaseError& error);

    const std::optional<std::string>& url() const { return url_; }

    // Named values.
    std::optional<std::string> meta(std::string_view key) const;
    void setMeta(std::string_view key, std::string_view value);
    // A named value read as decimal Unix seconds; absent when missing, empty or not a number.
    std::optional<double> metaSeconds(std::string_view key) const;
    // The stored installation date, storing `defaultDate` first when there is none.
    double installedAt(double defaultDate);

    long long rowCount(HistoryTable table, std::optional<int> source = std::nullopt) const;
    std::uint64_t sizeBytes() const;
    // Empties every history table in one transaction; `meta` keeps its rows.
    std::optional<db::DatabaseError> deleteAll();

    // Stores everything given in one transaction. `now` becomes `first_seen` of apps stored for the first
    // time. When `rollUpFrom` is given, the roll-up mark is lowered to that hour in the same transaction, so
    // that minutes written for hours already rolled up (an import of earlier days) are rolled up next time.
    std::optional<db::DatabaseError> write(const std::vector<AppRecord>& apps,
                                           const std::vector<MinuteSample>& minutes,
                                           const std::vector<Incident>& incidents,
                                           const std::vector<SystemMinute>& system, double now,
                                           std::optional<double> rollUpFrom = std::nullopt);
    // Rolls finished hours up, prunes by retention, then gives at most 2000 free pages back and folds the
    // write-ahead log into the file.
    std::optional<db::DatabaseError> rollUp(double now);

    // Queries: never fail toward the caller; a failed read gives the empty result.
    std::vector<SeriesPoint> series(HistoryMetric metric, double from, double to, double bucket,
                                    const std::optional<std::string>& appKey, double now) const;
    std::vector<CPUBucket> cpuSeries(double from, double to, double bucket) const;
    // The machine's minutes in [from, to), oldest first, with the apps' CPU time turned into shares of a
    // machine with `cores` cores.
    std::vector<CPUMinute> cpuMinutes(double from, double to, int cores) const;
    std::vector<AppTotal> topApps(double from, double to, int limit, bool byCPU, double now) const;
    double totalEnergyMJ(double from, double to, double now) const;
    std::optional<HistoryCoverage> coverage() const;
    // The earliest minute or hour the store holds, of apps or of the whole machine; absent when it holds
    // none. Unlike coverage() it sees the hour tables too, which reach back a year.
    std::optional<double> oldestRecord() const;
    std::vector<Incident> incidents(double from, double to) const;
    PressureMinutes pressureMinutes(double from, double to) const;
    // How many minutes of each bucket the whole machine was recorded, for the same table rule as series().
    std::vector<RecordedMinutes> recordedMinutes(double from, double to, double bucket, double now) const;
    std::optional<double> systemEnergyJoules(double from, double to) const;
    std::vector<MemoryPoint> memorySeries(double from, double to, double bucket, double now) const;
    NetworkTotals networkBytes(double from, double to) const;
    NetworkSeries networkSeries(double from, double to, double bucket) const;
    std::vector<DayBytes> writtenPerDay(int days, double now, const Calendar& calendar) const;

    // Reads on a reader connection, for callers with questions of their own (tests, the command-line tool).
    void read(const std::function<void(db::DatabaseConnection&)>& body) const;

private:
    HistoryStore(std::unique_ptr<db::DatabasePool> pool, std::optional<std::string> url);

    std::unique_ptr<db::DatabasePool> writer_;
    std::optional<std::string> url_;
};

} // namespace quorvel
