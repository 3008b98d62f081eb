// History on a seven-day database: a minute flush, the hourly roll-up, and the screens' queries while the
// recorder keeps writing. Each benchmark reports p50 and p99 of its iterations in milliseconds.
#include "HistoryDatabase.hpp"

#include "QuorvelCore/History/HistoryRecorder.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double>& samples)
{
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.counters["max_ms"] = samples.empty() ? 0 : samples.back();
}

// Minutes written after the generated span, so every flush adds new rows as the live recorder does.
std::atomic<std::int64_t> nextMinute{0};

std::int64_t takeMinute(const HistoryDatabase& d)
{
    std::int64_t expected = 0;
    nextMinute.compare_exchange_strong(expected, d.now);
    return nextMinute.fetch_add(60);
}

// One flush of the recorder: the apps of the minute (15 to 60 rows) and the machine's row in one transaction.
void MinuteFlush(benchmark::State& state)
{
    auto& d = HistoryDatabase::shared();
    const int count = int(state.range(0));
    auto apps = d.appRecords(count);
    std::vector<double> samples;
    for (auto _ : state) {
        std::int64_t t = takeMinute(d);
        auto rows = d.minuteRows(t, count);
        auto start = Clock::now();
        auto failure = d.store->write(apps, rows, {}, {d.systemRow(t)}, double(t));
        samples.push_back(millisecondsSince(start));
        if (failure)
            state.SkipWithError(failure->message.c_str());
    }
    report(state, samples);
}
BENCHMARK(MinuteFlush)->Arg(15)->Arg(30)->Arg(60)->Iterations(400)->Unit(benchmark::kMillisecond);

// The hourly roll-up after one more hour of minutes: folds 60 minutes of 30 apps, prunes and vacuums.
void RollUpAfterAnHour(benchmark::State& state)
{
    auto& d = HistoryDatabase::shared();
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        std::int64_t hour =
            d.store->meta("last_rollup_hour") ? std::stoll(*d.store->meta("last_rollup_hour")) : d.now;
        d.store->setMeta("last_rollup_hour", std::to_string(hour - 3600));
        state.ResumeTiming();
        auto start = Clock::now();
        d.store->rollUp(double(hour) + 60);
        samples.push_back(millisecondsSince(start));
    }
    report(state, samples);
}
BENCHMARK(RollUpAfterAnHour)->Iterations(50)->Unit(benchmark::kMillisecond);

// A writer thread that flushes a minute every 100 ms while the queries run.
class BackgroundWriter {
public:
    explicit BackgroundWriter(HistoryDatabase& d) : database_(d), thread_([this] { run(); }) {}
    ~BackgroundWriter()
    {
        stop_ = true;
        thread_.join();
    }
    int commits() const { return commits_; }

private:
    void run()
    {
        auto apps = database_.appRecords(HistoryDatabase::apps);
        while (!stop_) {
            std::int64_t t = takeMinute(database_);
            database_.store->write(apps, database_.minuteRows(t, HistoryDatabase::apps), {},
                                   {database_.systemRow(t)}, double(t));
            ++commits_;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    HistoryDatabase& database_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
    std::thread thread_;
};

enum Query { seriesDay, seriesFourDays, seriesYear, topAppsDay, topAppsFourDays, topAppsWeek, incidentsWeek };

template <Query query> void QueryWhileWriting(benchmark::State& state)
{
    auto& d = HistoryDatabase::shared();
    const bool writing = state.range(0) != 0;
    std::optional<BackgroundWriter> writer;
    if (writing)
        writer.emplace(d);
    const double now = double(d.now);
    std::vector<double> samples;
    std::size_t results = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        switch (query) {
        case seriesDay:
            results = d.store->series(HistoryMetric::cpu, now - 86400, now, 900, std::nullopt, now).size();
            break;
        case seriesFourDays:
            results = d.store->series(HistoryMetric::cpu, now - 345600, now, 3600, std::nullopt, now).size();
            break;
        case topAppsDay:
            results = d.store->topApps(now - 86400, now, 6, true, now).size();
            break;
        case topAppsFourDays:
            results = d.store->topApps(now - 345600, now, 6, true, now).size();
            break;
        case seriesYear:
            results =
                d.store->series(HistoryMetric::cpu, now - 31536000, now, 259200, std::nullopt, now).size();
            break;
        case topAppsWeek:
            results = d.store->topApps(now - 604800, now, 6, true, now).size();
            break;
        case incidentsWeek:
            results = d.store->incidents(now - 604800, now).size();
            break;
        }
        samples.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = double(results);
    if (writer)
        state.counters["writer_commits"] = writer->commits();
    report(state, samples);
}
BENCHMARK_TEMPLATE(QueryWhileWriting, seriesDay)->Arg(0)->Arg(1)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(QueryWhileWriting, seriesFourDays)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(QueryWhileWriting, topAppsDay)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(QueryWhileWriting, topAppsFourDays)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(QueryWhileWriting, seriesYear)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(QueryWhileWriting, topAppsWeek)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(QueryWhileWriting, incidentsWeek)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

// The sampler's share of recording: folding one pass of 300 app groups into the minute's totals. No database
// work happens on the calling thread while the minute stays the same.
void RecordPass(benchmark::State& state)
{
    auto& d = HistoryDatabase::shared();
    HistoryRecorder recorder(d.store);
    Snapshot snapshot;
    snapshot.at = double(d.now) + 86400 * 30; // one minute, far from the generated rows
    for (int i = 0; i < 300; ++i) {
        AppGroup group;
        group.id = "app.bench." + std::to_string(i);
        group.name = "Bench " + std::to_string(i);
        group.kind = AppGroup::Kind::app;
        group.memory = std::uint64_t(i + 1) << 20;
        group.cpuOfOneCore = i % 10;
        snapshot.apps.push_back(std::move(group));
    }
    Verdict verdict;
    for (auto _ : state) {
        snapshot.uptime += 2;
        recorder.record(snapshot, verdict);
    }
}
BENCHMARK(RecordPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
