// What the part screens cost: their presenters over a large snapshot (500 groups, 3,000 processes; target
// under 1 ms each), the series chart painted with three week-long hourly series at 1000 × 200 (under 2 ms),
// and each screen's history load over a 7-day file of 300 apps (under 100 ms). The machine is shared with
// other builds, so figures vary from run to run.

#include "QuorvelApp/Screens/Cpu/CPUScreenContent.hpp"
#include "QuorvelApp/Screens/Graphics/GraphicsScreenContent.hpp"
#include "QuorvelApp/Screens/Memory/MemoryScreenContent.hpp"
#include "QuorvelApp/Screens/Memory/MemoryVerdict.hpp"
#include "QuorvelApp/Screens/PartScreens/PartRange.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <ctime>

namespace quorvel {
namespace {

// Times three kinds of work, each on inputs prepared before its timed loop. The presenters work on
// the snapshot from largeSnapshot and, for the CPU screen, the matching machine(). The chart is
// painted into an off-screen image from computed sine lines, while the history loads query one
// generated file that WeekFile::shared writes at its first use. Results go through DoNotOptimize,
// so the compiler can't drop the calls that made them.
Snapshot largeSnapshot()
{
    Snapshot pass;
    pass.system.cpu.total = 63;
    pass.system.cpu.load1 = 9.5;
    pass.system.cpu.perCore.assign(16, 40);
    pass.system.gpu = GPUSample{55, 1ull << 30};
    pass.system.memory.total = 32ull << 30;
    for (int i = 0; i < 500; ++i) {
        AppGroup group;
        group.id = "app:" + std::to_string(i);
        group.name = "App " + std::to_string(i);
        group.kind = i % 7 == 0 ? AppGroup::Kind::macOS : AppGroup::Kind::app;
        // Falls with the index, from 1.0 at i = 0 (0.1 × 500 / 50) to 0.002 at i = 499, so the
        // groups are already in descending order of CPU.
        group.cpuShare = 0.1 * (500 - i) / 50.0;
        // 7919 shares no factor with 500, so the remainders take each value from 0 to 499 once:
        // sizes run from 1 to 500 MiB without repeats and in scattered order (i = 1 gives 419 + 1
        // = 420 MiB). List order is thus no help in ranking by memory.
        group.memory = (static_cast<std::uint64_t>(i * 7919 % 500) + 1) << 20;
        // Two groups in three carry no GPU figure, so both the empty and the filled case occur; i
        // = 12 gives 0.3 + 1 = 1.3.
        group.gpuPercent = i % 3 == 0 ? std::optional<double>(0.3 + (i % 11)) : std::nullopt;
        group.doing = "Working";
        for (int p = 0; p < 6; ++p) {
            ProcessSample process;
            // Group i owns the six pids from 100 + 6i, so they are unique and run from 100 to
            // 3099. GraphicsPresenter picks its pids from this range.
            process.pid = i * 6 + p + 100;
            group.processes.push_back(process);
        }
        pass.apps.push_back(std::move(group));
    }
    return pass;
}

// Must agree with largeSnapshot: 16 cores for its 16 per-core values, and the same 32 GiB of
// memory.
MachineInfo machine()
{
    MachineInfo info;
    info.coreCount = 16;
    info.performanceCores = 8;
    info.efficiencyCores = 8;
    info.memoryBytes = 32ull << 30;
    return info;
}

// One iteration makes all five calls, so the reported time is their sum.
void CPUPresenter(benchmark::State& state)
{
    const Snapshot pass = largeSnapshot();
    const MachineInfo info = machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cpuScreen::header(pass, info, true));
        benchmark::DoNotOptimize(cpuScreen::nowShares(pass));
        benchmark::DoNotOptimize(cpuScreen::coreBars(pass.system.cpu.perCore, info));
        benchmark::DoNotOptimize(cpuScreen::usingTheMost(pass.apps));
        benchmark::DoNotOptimize(cpuScreen::loadSentence(pass.system.cpu.load1, info.coreCount));
    }
}
BENCHMARK(CPUPresenter)->Unit(benchmark::kMicrosecond);

void MemoryPresenter(benchmark::State& state)
{
    const Snapshot pass = largeSnapshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MemoryVerdict({9000, 300, 12}, MemoryPressure::normal, "last 7 days").header());
        benchmark::DoNotOptimize(memoryScreen::usingTheMost(pass.apps));
        benchmark::DoNotOptimize(memoryScreen::segments(pass.system.memory));
        benchmark::DoNotOptimize(memoryScreen::subtitle(32ull << 30, MemoryPressure::normal, true));
    }
}
BENCHMARK(MemoryPresenter)->Unit(benchmark::kMicrosecond);

void GraphicsPresenter(benchmark::State& state)
{
    const Snapshot pass = largeSnapshot();
    graphicsScreen::NeuralState neural;
    neural.hasNeuralEngine = true;
    neural.checked = true;
    std::vector<std::int32_t> pids;
    // The step of 37 is wider than a group's six pids, so the 40 pids fall in 40 different groups;
    // the last, 1543, is in group 240.
    for (int i = 0; i < 40; ++i)
        pids.push_back(100 + i * 37);
    for (auto _ : state) {
        // Looked up again in each iteration so that its cost is counted; it has to come before
        // header, which takes the neural state.
        neural.users = graphicsScreen::groupsHolding(pass.apps, pids);
        const auto users = graphicsScreen::users(pass.apps, pass.system.gpu);
        benchmark::DoNotOptimize(graphicsScreen::unassigned(users, pass.system.gpu));
        benchmark::DoNotOptimize(graphicsScreen::header(pass.apps, pass.system.gpu, neural));
    }
}
BENCHMARK(GraphicsPresenter)->Unit(benchmark::kMicrosecond);

// Arguments: the pixel ratio, and whether the content is new at every paint (a history reload) or the same (a
// repaint for hover, scrolling or the window's updates, served from the chart's drawn image).
void SeriesChartPaint(benchmark::State& state)
{
    const int ratio = static_cast<int>(state.range(0));
    const bool newContent = state.range(1) != 0;
    // A fixed end time gives the same time axis in every run; 604,800 seconds are seven days.
    const double to = 1'800'000'000, from = to - 604800;
    SeriesChart::Content content;
    content.from = from;
    content.to = to;
    content.guides = {{50, "50%"}, {25, "25%"}};
    content.emptyText = "The line fills in as Quorvel watches.";
    for (DynamicColor colour : {Theme::label3, Theme::blue, Theme::orange}) {
        SeriesChart::Series series{{}, colour, true};
        // 168 hourly points make the week, the last one an hour before its end. Values stay
        // between 10 and 70, and the colour's red part shifts the wave, so colours that differ in
        // red draw different lines.
        for (int i = 0; i < 168; ++i)
            series.points.push_back({from + i * 3600.0, 40 + 30 * std::sin(i / 7.0 + colour.light.red)});
        content.series.push_back(std::move(series));
    }
    SeriesChart chart(content);
    chart.resize(1000, 200);
    QImage image(1000 * ratio, 200 * ratio, QImage::Format_ARGB32_Premultiplied);
    // Lets the 1000 × 200 chart fill the larger image: at ratio 2 it has 2000 × 400 pixels, and
    // without this the chart would cover just a quarter of them.
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        if (newContent)
            chart.setContent(content);
        // Clears the last paint, over which translucent pixels would otherwise build up. The fill
        // is part of the measured time.
        image.fill(Qt::transparent);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(newContent ? "new content" : "repaint") + " at ratio " + std::to_string(ratio));
}
BENCHMARK(SeriesChartPaint)->Args({1, 1})->Args({2, 1})->Args({1, 0})->Args({2, 0})->Unit(benchmark::kMillisecond);

// A week of 300 apps, written once per run.
struct WeekFile {
    // Declared before the store, so it is destroyed after it: the store is released while its
    // folder still exists.
    testing::TemporaryFolder folder;
    std::shared_ptr<HistoryStore> store;
    double now = 0;
    WeekFile()
    {
        testing::AskHistoryShape shape;
        shape.now = now = double(std::time(nullptr)) / 60 * 60;
        // Midnight UTC at the start of the previous day: for 1,800,000,000 the day begins at
        // 1,799,971,200, and this gives 1,799,884,800.
        shape.yesterday = std::floor(shape.now / 86400) * 86400 - 86400;
        shape.installed = shape.now - 8 * 86400;
        shape.days = 7;
        shape.apps = 300;
        shape.deviceColumns = true;
        shape.rollUp = true;
        testing::writeAskHistoryFile(folder.path("history.sqlite"), shape);
        db::DatabaseError error;
        store = HistoryStore::openReadOnly(folder.path("history.sqlite"), error);
    }
    // Built at the first call and then reused by both history benchmarks, which call it ahead of
    // their loops, so writing the file is never timed.
    static WeekFile& shared()
    {
        static WeekFile file;
        return file;
    }
};

// The CPU screen's load: the whole machine and the top app (the busiest generated app), with minutes recorded.
void CPUHistoryLoad(benchmark::State& state)
{
    WeekFile& file = WeekFile::shared();
    const PartRange range = static_cast<PartRange>(state.range(0));
    // Counts back from the file's own time, not the clock, so the range still fits the data
    // however late the benchmark runs.
    const double from = file.now - partRange::span(range), bucket = partRange::bucket(range);
    for (auto _ : state) {
        auto total = file.store->series(HistoryMetric::systemCPU, from, file.now, bucket, std::nullopt, file.now);
        // Both reads take the same start, end and bucket, so app shares and recorded minutes cover
        // the same buckets. With the total above, an iteration makes three store reads.
        auto featured = cpuScreen::featuredShares(
            file.store->series(HistoryMetric::cpu, from, file.now, bucket, std::string("com.apple.Safari"), file.now),
            file.store->recordedMinutes(from, file.now, bucket, file.now), bucket, 8);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(featured);
    }
    state.SetLabel(std::string(rawValue(range)));
}
BENCHMARK(CPUHistoryLoad)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void MemoryHistoryLoad(benchmark::State& state)
{
    WeekFile& file = WeekFile::shared();
    const PartRange range = static_cast<PartRange>(state.range(0));
    const double from = file.now - partRange::span(range);
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.store->memorySeries(from, file.now, partRange::bucket(range), file.now));
        benchmark::DoNotOptimize(file.store->pressureMinutes(from, file.now));
    }
    state.SetLabel(std::string(rawValue(range)));
}
BENCHMARK(MemoryHistoryLoad)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel
