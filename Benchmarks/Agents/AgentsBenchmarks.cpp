// Reading the agents' token logs: a cold read of a day's logs (about 300 files, AGENT_LOG_MIB in all, 256 by
// default) and the incremental read after a few lines were appended. Reports wall time and the peak resident
// size of the process.

#include "QuorvelCore/Agents/AgentTokenReader.hpp"
#include "Support/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace quorvel {
namespace {

// Writes a home folder of generated token logs once, then times AgentTokenReader over it in two
// ways: with a new reader for each pass, and with one reader that has already read everything and
// then meets a few appended lines. Both benchmarks share the folder and the fixed time held by
// logs(), so appended lines stay there for later runs in the same process.
const FixedOffsetCalendar utc;

std::string stamp(double seconds)
{
    // The cast drops the fraction, which is why the format can end in a fixed .000: 1767225600.9
    // becomes 2026-01-01T00:00:00.000Z.
    time_t whole = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&whole, &parts);
    char text[40];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

// Lines shaped like a real conversation: most carry text and tool output, one in four carries usage.
std::string claudeLine(double at, long id)
{
    if (id % 4 != 0)
        return R"({"type":"user","timestamp":")" + stamp(at) + R"(","message":{"content":")" +
               std::string(900, 'x') + "\"}}\n";
    return R"({"type":"assistant","timestamp":")" + stamp(at) + R"(","message":{"id":"msg_)" +
           std::to_string(id) + R"(","content":[{"type":"text","text":")" + std::string(600, 'y') +
           R"("}],"usage":{"input_tokens":12,"cache_creation_input_tokens":300,"cache_read_input_tokens":9000,"output_tokens":80}}})"
           "\n";
}

// Usage lines carry running totals that grow with the id, not amounts per line: id 4 reports 400
// input tokens and id 8 reports 800. Ids must therefore rise within a file.
std::string codexLine(double at, long id)
{
    if (id % 4 != 0)
        return R"({"type":"response_item","timestamp":")" + stamp(at) + R"(","payload":{"text":")" +
               std::string(900, 'x') + "\"}}\n";
    return R"({"type":"event_msg","timestamp":")" + stamp(at) +
           R"(","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
           std::to_string(id * 100) + R"(,"cached_input_tokens":)" + std::to_string(id * 40) +
           R"(,"output_tokens":)" + std::to_string(id * 5) +
           R"(}},"rate_limits":{"plan_type":"plus","primary":{"used_percent":42,"window_minutes":300}}}})"
           "\n";
}

struct LogHome {
    testing::TemporaryFolder home;
    double now;
    std::vector<std::string> files;

    explicit LogHome(std::size_t mebibytes)
    {
        now = static_cast<double>(std::time(nullptr));
        const int fileCount = 300;
        // The default 256 MiB over 300 files gives 894,784 bytes each, rounded down. Filling stops
        // at the first line that reaches this size, so a file overshoots by less than one line.
        const std::size_t perFile = (mebibytes << 20) / fileCount;
        for (int f = 0; f < fileCount; ++f) {
            bool codex = f % 3 == 0;
            std::string relative = codex
                                       ? ".codex/sessions/2026/01/01/rollout-" + std::to_string(f) + ".jsonl"
                                       : ".claude/projects/-home-me-p" + std::to_string(f % 40) + "/" +
                                             std::to_string(f) + ".jsonl";
            std::string text;
            text.reserve(perFile + 2048);
            if (codex)
                text +=
                    R"({"type":"session_meta","payload":{"cwd":"/home/me/p)" + std::to_string(f) + "\"}}\n";
            // Each file starts its own block of a million ids, so ids don't repeat across files
            // while each stays below a million lines.
            for (long id = f * 1'000'000L; text.size() < perFile; ++id)
                text += codex ? codexLine(now - 60, id) : claudeLine(now - 60, id);
            files.push_back(home.write(relative, text));
        }
    }
};

LogHome& logs()
{
    // The size counts only on the first call, which builds the static home; text that isn't a
    // number gives 0.
    const char* size = std::getenv("AGENT_LOG_MIB");
    static LogHome home(size ? std::strtoul(size, nullptr, 10) : 256);
    return home;
}

long peakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark, so it also covers building the
    // logs and benchmarks run earlier.
    return usage.ru_maxrss / 1024;
}

void ColdRead(benchmark::State& state)
{
    LogHome& home = logs();
    for (auto _ : state) {
        AgentTokenReader reader(home.home.path());
        benchmark::DoNotOptimize(reader.read(home.now, utc));
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakResidentMB());
}
BENCHMARK(ColdRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void IncrementalRead(benchmark::State& state)
{
    LogHome& home = logs();
    AgentTokenReader reader(home.home.path());
    reader.read(home.now, utc);
    long id = 900'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        // The index f * 3 - 1 picks files 2, 5, 8, 11 and 14, none divisible by 3. Each temporary
        // stream closes at the end of its statement, so its line is flushed before the timed read.
        for (int f = 1; f <= 5; ++f) // Claude Code's logs: every third file is Codex's
            std::ofstream(home.files[static_cast<size_t>(f * 3 - 1)], std::ios::app)
                << claudeLine(home.now - 30, id++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.read(home.now, utc));
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakResidentMB());
}
BENCHMARK(IncrementalRead)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel

BENCHMARK_MAIN();
