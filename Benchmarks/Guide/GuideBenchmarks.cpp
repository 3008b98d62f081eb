// Matching cost against the shipped guide: the name and bundle-identifier steps are one hash lookup each, and
// the path step walks the fragments sorted once at load.

#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using quorvel::ProcessGuide;
using Text = std::optional<std::string>;

const ProcessGuide& shippedGuide()
{
    static const auto guide = ProcessGuide::load(std::filesystem::path(QUORVEL_SOURCE_DIR) /
                                                 "Resources/ProcessGuide/processes.json");
    if (!guide)
        std::abort();
    return *guide;
}

void matchByName(benchmark::State& state)
{
    const auto& guide = shippedGuide();
    const Text path = "/usr/lib/systemd/systemd-journald";
    for (auto _ : state)
        benchmark::DoNotOptimize(guide.match("systemd-journald", path, Text{}, Text{}, Text{}));
}
BENCHMARK(matchByName);

void matchKernelThreadByStem(benchmark::State& state)
{
    const auto& guide = shippedGuide();
    for (auto _ : state)
        benchmark::DoNotOptimize(guide.match("kworker/3:1H-kblockd", Text{}, Text{}, Text{}, Text{}));
}
BENCHMARK(matchKernelThreadByStem);

// The worst case: no name, no bundle identifier, and a path that holds no fragment, so every step runs.
void missAfterEveryStep(benchmark::State& state)
{
    const auto& guide = shippedGuide();
    const Text path = "/home/someone/.local/bin/unknown-tool-of-a-reasonably-long-name";
    int providerCalls = 0;
    auto provider = [&providerCalls]() -> Text {
        ++providerCalls;
        return "org.example.unknown";
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(
            guide.match("unknown-tool", path, provider, Text{"org.example.app"}, Text{"App"}));
    state.counters["providerCallsPerMatch"] =
        benchmark::Counter(providerCalls, benchmark::Counter::kAvgIterations);
}
BENCHMARK(missAfterEveryStep);

void loadShippedGuide(benchmark::State& state)
{
    const auto path = std::filesystem::path(QUORVEL_SOURCE_DIR) / "Resources/ProcessGuide/processes.json";
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessGuide::load(path));
}
BENCHMARK(loadShippedGuide)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
