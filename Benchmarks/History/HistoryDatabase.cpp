/*
 * Builds one generated history database in a temporary folder and hands the same instance to every
 * caller in the process. Apps, minute rows and machine rows are computed from an index and a time
 * alone, so each run stores the same data and a benchmark can produce further rows that fit the
 * stored ones. The first call to shared() writes the whole span day by day and rolls it up before
 * returning; that cost falls on whoever calls first, so it belongs outside a timed loop. The
 * folder is deleted when the instance is destroyed.
 */
#include "HistoryDatabase.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quorvel::bench {

// Every fifth app, starting with 0, is of kind macos. The keys must stay the same as those
// minuteRows builds for the same index, as they tie a minute row to its app.
std::vector<AppRecord> HistoryDatabase::appRecords(int count) const
{
    std::vector<AppRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({"app.example." + std::to_string(i), "Example " + std::to_string(i),
                           i % 5 ? "app" : "macos",
                           "/usr/share/applications/example" + std::to_string(i) + ".desktop"});
    return records;
}

std::vector<MinuteSample> HistoryDatabase::minuteRows(std::int64_t t, int count) const
{
    std::vector<MinuteSample> rows;
    for (int i = 0; i < count; ++i) {
        MinuteSample m;
        m.appKey = "app.example." + std::to_string(i);
        m.t = t;
        // Grows with the app's index, so the ranking of apps is fixed, and varies over a
        // seven-minute cycle: app 0 moves between 250 and 310 million, app 1 between 500 and 560
        // million.
        m.cpuNS = (i + 1) * 250'000'000LL + (t / 60 % 7) * 10'000'000LL;
        m.energyMJ = (i + 1) * 1000;
        m.memAvg = (i + 1) * 50'000'000LL;
        // Reads memAvg back, so it must come after the line that sets it.
        m.memMax = *m.memAvg + 1000000;
        m.diskWrite = (i % 3) * 100'000;
        rows.push_back(std::move(m));
    }
    return rows;
}

SystemMinute HistoryDatabase::systemRow(std::int64_t t) const
{
    SystemMinute s;
    s.t = t;
    // Climbs from 20 to 69 over 50 minutes and starts again; user and system split it 70 to 30.
    s.cpu = 20 + t / 60 % 50;
    s.user = s.cpu * 0.7;
    s.system = s.cpu * 0.3;
    s.load1 = 1.5;
    s.memUsed = 8'000'000'000LL;
    s.swapUsed = 100'000'000;
    s.tempCPU = 55;
    s.tempMax = 60;
    s.fanMax = 2000;
    s.powerW = 12.5;
    s.battery = 80;
    s.netIn = 1'000'000;
    s.netOut = 100'000;
    return s;
}

HistoryDatabase& HistoryDatabase::shared()
{
    static HistoryDatabase database = [] {
        HistoryDatabase d;
        char pattern[] = "/tmp/quorvel-history-bench-XXXXXX";
        d.folder = ::mkdtemp(pattern);
        d.path = (d.folder / "history.sqlite").string();
        db::DatabaseError error;
        d.store = HistoryStore::open(d.path, error);
        // No benchmark can run without the store, so a failed open ends the process with the
        // reason on stderr.
        if (!d.store) {
            std::fprintf(stderr, "cannot create %s: %s\n", d.path.c_str(), error.message.c_str());
            std::abort();
        }
        // A fixed time on a full hour instead of the clock keeps the data equal between runs and
        // lines the days up with the half-hour test below.
        d.now = 1'800'000'000LL / 3600 * 3600;
        const std::int64_t start = d.now - days * 86400LL;
        auto apps = d.appRecords(HistoryDatabase::apps);
        // A day per transaction, as an import would write it.
        for (std::int64_t day = start; day < d.now; day += 86400) {
            std::vector<MinuteSample> minutes;
            std::vector<SystemMinute> system;
            std::vector<Incident> incidents;
            for (std::int64_t t = day; t < day + 86400; t += 60) {
                auto rows = d.minuteRows(t, HistoryDatabase::apps);
                minutes.insert(minutes.end(), rows.begin(), rows.end());
                system.push_back(d.systemRow(t));
                // True twice an hour, so each day gets 48 incidents of ten minutes. The index t /
                // 1800 grows by one each time, which passes the incidents around the apps in turn.
                if (t % 1800 == 0) {
                    Incident incident;
                    incident.start = double(t);
                    incident.end = double(t + 600);
                    incident.rule = "cpuCulprit";
                    incident.appKey = apps[t / 1800 % apps.size()].key;
                    incident.state = 1;
                    incident.title = "Example used a lot of CPU for 10 minutes";
                    incidents.push_back(incident);
                }
            }
            d.store->write(apps, minutes, incidents, system, double(day));
        }
        // Runs once after the last day is written, so the benchmarks start from a history that has
        // already been rolled up.
        d.store->rollUp(double(d.now));
        return d;
    }();
    return database;
}

HistoryDatabase::~HistoryDatabase()
{
    // Lets go of the store before its files are deleted. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

double percentile(std::vector<double>& samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    auto index = static_cast<std::size_t>(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

} // namespace quorvel::bench
