// The Ask engine's answer for each route, on a seven-day history file of 30 apps (every minute of every app,
// the machine's minutes and a few incidents), a snapshot of 30 apps and 400 processes and the bundled
// process guide. One iteration builds the engine for the question as the Ask screen does and answers it.

#include "QuorvelCore/Ask/AskEngine.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Builds one fixed world (history file, process guide and live snapshot) on first use, then times
// a fresh AskEngine answering one question against it. All the benchmarks go through Answer and
// share that world, so they differ only in the question. The time and the UTC offset are
// constants, so words such as "yesterday" mean the same moment in every run.
constexpr double now = 1797430200; // a Wednesday, 15:10 in UTC+1
const FixedOffsetCalendar calendar(3600);

struct World {
    // Declared before history so that it is destroyed after it: the folder outlives this object's
    // hold on the store opened inside it.
    TemporaryFolder folder;
    std::shared_ptr<const HistoryStore> history;
    std::shared_ptr<const ProcessGuide> guide;
    Snapshot snapshot;

    World()
    {
        AskHistoryShape shape;
        shape.now = now;
        // Both dates are local midnights counted back from the start of today: with now at 15:10,
        // today began at 1797375600, yesterday at 1797289200, and installed falls on 1797116400.
        shape.yesterday = *calendar.addingDays(*calendar.startOfDay(now), -1);
        shape.installed = *calendar.addingDays(*calendar.startOfDay(now), -3);
        shape.apps = 30;
        std::string path = folder.path("history.sqlite");
        db::DatabaseError error;
        // A failed write only prints a message and the run goes on, so look at stderr before
        // relying on the timings.
        if (!writeAskHistoryFile(path, shape))
            std::fprintf(stderr, "AskBenchmarks: couldn't write %s\n", path.c_str());
        history = HistoryStore::openReadOnly(path, error);
        guide = ProcessGuide::loadFirst(
            {std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json"}, "en");
        snapshot = machine();
    }

    static Snapshot machine()
    {
        Snapshot snapshot;
        snapshot.at = now;
        // Keep this count equal to shape.apps in the constructor, so that the snapshot and the
        // history cover the same number of apps.
        std::vector<AppRecord> apps = askFixtureApps(30);
        for (size_t i = 0; i < apps.size(); ++i) {
            AppGroup group;
            group.id = apps[i].key;
            group.name = apps[i].name;
            group.kind = i < 25 ? AppGroup::Kind::app : AppGroup::Kind::macOS;
            group.bundlePath = apps[i].bundlePath;
            // CPU falls with the index (30, 15, 10, down to 1) while the network rate below rises
            // from 0 to 116,000, so the busiest app and the heaviest downloader are different
            // rows.
            group.cpuShare = 30.0 / double(i + 1);
            group.netInBps = 4000.0 * double(i);
            for (int p = 0; p < 13; ++p) {
                ProcessSample process;
                // Pids run without gaps or repeats from 100 to 489, 13 for each app: app index 2
                // with p = 3 gets 100 + 26 + 3 = 129. Changing the 13 in the loop means changing
                // it here and in the CPU split below.
                process.pid = static_cast<std::int32_t>(100 + i * 13 + size_t(p));
                process.startTime = static_cast<std::uint64_t>(process.pid) * 1000;
                process.name = p == 0 ? group.name : group.name + " Helper " + std::to_string(p);
                process.path = "/usr/lib/" + group.name + "/" + process.name;
                // An even split, so the 13 processes add up to the group's share.
                process.cpuOfOneCore = group.cpuShare / 13;
                process.footprint = 50'000'000;
                group.processes.push_back(process);
            }
            snapshot.apps.push_back(std::move(group));
        }
        snapshot.system.memory.total = 16ull << 30;
        snapshot.system.memory.used = 9ull << 30;
        snapshot.system.battery = BatterySample{};
        snapshot.system.battery->percent = 64;
        snapshot.system.disk = DiskSample{};
        snapshot.system.disk->total = 500'000'000'000;
        snapshot.system.disk->free = 80'000'000'000;
        // Assigning an empty sample still makes the optional hold a value, so the snapshot has
        // network data, with the fields at their defaults.
        snapshot.system.network = NetworkSample{};
        snapshot.system.heat.cpuCelsius = 58;
        return snapshot;
    }

    static World& shared()
    {
        // Built on the first call, which Answer makes before its timed loop, so writing the
        // history file isn't measured. Later benchmarks reuse the same object and must leave it
        // unchanged.
        static World world;
        return world;
    }
};

void Answer(benchmark::State& state, const char* question)
{
    World& world = World::shared();
    SharedVerdict verdict;
    verdict.headline = "Your Mac is running smoothly.";
    // Finds no trust information for any path, so no signature reading enters the timings.
    AskEngine::Trust noTrust = [](const std::string&) -> std::optional<TrustInfo> { return std::nullopt; };
    for (auto _ : state) {
        // Constructed inside the loop on purpose: the cost of setting up the engine counts, and no
        // engine state carries over from one answer to the next.
        AskEngine engine(world.snapshot, verdict, world.guide, world.history, now, calendar, noTrust);
        benchmark::DoNotOptimize(engine.answer(question));
    }
}

// The longest question a launch argument can carry (128 KB), of everyday words that could name programs.
const char* longQuestion()
{
    static const std::string text = [] {
        std::string words;
        // The phrase is 59 characters long and is added whole, so the text ends slightly over the
        // limit: 2,222 copies make 131,098 characters against 131,072.
        while (words.size() < 128 * 1024)
            words += "why is my computer slow today at 3pm, what is top and more ";
        return words;
    }();
    // The pointer stays valid after the return because the string is static; a local string would
    // leave it dangling.
    return text.c_str();
}

} // namespace

BENCHMARK_CAPTURE(Answer, openApp, "Is App 12 slow?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, liveProcess, "What is App 7 Helper 3?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, guideName, "What is systemd-journald?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, memory, "Do I need more RAM?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, battery, "What's using my battery?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, storage, "How much disk space is left?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, network, "What is using the internet?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, pastDay, "What happened yesterday?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, pastHeat, "Why were the fans loud last night?")->Unit(benchmark::kMillisecond);
// At 15:10 local time, 3pm today is ten minutes in the past, so moving now to before 15:00 would
// change what this question refers to.
BENCHMARK_CAPTURE(Answer, pastClock, "What happened at 3pm?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, rightNow, "Why is my Mac slow?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, notRunning, "what is foo_agent")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, help, "hello there")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Answer, longQuestion, longQuestion())->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
