// HistoryView.build for each range of the History screen on a year of history: the last week minute by
// minute, the year before it by the hour, 30 apps and an incident every half hour. Target: under 200 ms each.
#include "HistoryDatabase.hpp"

#include "QuorvelCore/History/HistoryView.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quorvel::bench {
namespace {

// Fills a temporary database with 365 days of generated history, then times building the history
// view from it for each pair of range and metric. The database is made on the first call of
// shared(), before a timing loop starts, and the cases that follow reuse it, so its cost stays out
// of the measured times. Row shapes and the end time come from the week-long HistoryDatabase. Each
// case reports its own p95 next to the library's mean.
struct YearHistory {
    std::filesystem::path folder;
    std::shared_ptr<HistoryStore> store;
    std::int64_t now = 0;

    static YearHistory& shared()
    {
        static YearHistory year = [] {
            YearHistory y;
            char pattern[] = "/tmp/quorvel-year-bench-XXXXXX";
            y.folder = ::mkdtemp(pattern);
            db::DatabaseError error;
            y.store = HistoryStore::open((y.folder / "history.sqlite").string(), error);
            if (!y.store) {
                std::fprintf(stderr, "cannot create the year's history: %s\n", error.message.c_str());
                std::abort();
            }
            HistoryDatabase& shape = HistoryDatabase::shared(); // rows shaped as the week's benchmarks write them
            y.now = shape.now;
            const auto apps = shape.appRecords(HistoryDatabase::apps);
            const std::int64_t yearStart = y.now - 365 * 86400LL;
            const std::int64_t weekStart = y.now - 7 * 86400LL;
            // Goes a day at a time: each pass writes one day and rolls it up before the next, so
            // no more than a day of rows is held in memory. At 30 apps an hourly day is 24 × 30 =
            // 720 app rows, a minute day 1440 × 30 = 43,200.
            for (std::int64_t day = yearStart; day < y.now; day += 86400) {
                // Older days by the hour (what survives of them after the roll-up), the last week by the minute.
                const std::int64_t step = day < weekStart ? 3600 : 60;
                std::vector<MinuteSample> minutes;
                std::vector<SystemMinute> system;
                std::vector<Incident> incidents;
                for (std::int64_t t = day; t < day + 86400; t += step) {
                    auto rows = shape.minuteRows(t, HistoryDatabase::apps);
                    minutes.insert(minutes.end(), rows.begin(), rows.end());
                    system.push_back(shape.systemRow(t));
                    // A minute step can land on both half hours; an hourly step lands on at most
                    // one multiple of 1800 per hour.
                    if (t % 1800 == 0) {
                        Incident incident;
                        incident.start = double(t);
                        incident.end = double(t + 600);
                        incident.rule = "cpuCulprit";
                        // Takes the apps in turn, one per half hour: t = 5400 gives index 3, and
                        // its remainder of 1800 against the full hour gives state 0. On the hour
                        // the state is 1.
                        incident.appKey = apps[t / 1800 % apps.size()].key;
                        incident.state = t % 3600 ? 0 : 1;
                        incident.title = "Example used a lot of CPU for 10 minutes";
                        incidents.push_back(incident);
                    }
                }
                y.store->write(apps, minutes, incidents, system, double(day));
                y.store->rollUp(double(day + 86400));
            }
            return y;
        }();
        return year;
    }

    ~YearHistory()
    {
        // Lets go of the store before its files are deleted; the error_code overload keeps a
        // failed removal from throwing out of the destructor.
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void HistoryViewBuild(benchmark::State& state)
{
    auto& year = YearHistory::shared();
    const auto range = static_cast<HistoryView::Range>(state.range(0));
    const auto metric = static_cast<HistoryMetric>(state.range(1));
    std::vector<double> samples;
    std::size_t pins = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Uses the fixed end of the generated span instead of the clock, so the ranges always fall
        // on the written rows.
        HistoryView view = HistoryView::build(*year.store, range, metric, double(year.now), 8, 16ull << 30);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        pins = view.pins.size();
        benchmark::DoNotOptimize(view);
    }
    state.counters["pins"] = double(pins);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["minute_rows"] = double(year.store->rowCount(HistoryTable::sampleMinute));
    state.counters["hour_rows"] = double(year.store->rowCount(HistoryTable::sampleHour));
}

void ranges(benchmark::internal::Benchmark* bench)
{
    // Four ranges by four metrics make 16 cases; the enumerators travel as integers and are cast
    // back in HistoryViewBuild.
    for (auto range : {HistoryView::Range::days4, HistoryView::Range::days7, HistoryView::Range::days30,
                       HistoryView::Range::year})
        for (auto metric : {HistoryMetric::cpu, HistoryMetric::memory, HistoryMetric::energy, HistoryMetric::heat})
            bench->Args({static_cast<long>(range), static_cast<long>(metric)});
}
BENCHMARK(HistoryViewBuild)->Apply(ranges)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
} // namespace quorvel::bench
