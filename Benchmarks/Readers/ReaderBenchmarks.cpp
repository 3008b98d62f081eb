/*
 * Registers a benchmark for each reader in the table, warming it up before the timed loop.
 */
#include "ReaderBenchmarks.hpp"

#include "ReaderBench.hpp"

#include <benchmark/benchmark.h>

namespace quorvel::bench {

void registerReaderBenchmarks()
{
    for (ReaderBench::Reader& reader : ReaderBench::readers(FeatureFlags::shared())) {
        // Captures the reader by value, because the benchmark runs after this function has
        // returned.
        benchmark::RegisterBenchmark(("Reader/" + reader.name).c_str(), [reader](benchmark::State& state) {
            reader.warmUp();
            for (auto _ : state)
                reader.read();
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace quorvel::bench
