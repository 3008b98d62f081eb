// AudioGain::mix on one 512-frame stereo cycle (a tap buffer behind a skipped device buffer, as the volume
// tap sees it): time per cycle and heap allocations, which must be zero on the real-time thread.

#include "AllocationCounter.hpp"

#include "QuorvelCore/Devices/AppVolume/AudioGain.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace quorvel::bench {
namespace {

void mixStereoCycle(benchmark::State& state)
{
    constexpr std::uint32_t frames = 512;
    std::vector<float> device(frames * 2, 0.0f), tap(frames * 2), out(frames * 2);
    for (std::uint32_t i = 0; i < tap.size(); ++i)
        tap[i] = float(i % 97) / 97.0f - 0.5f;
    AudioBuffer inputs[] = {{2, frames * 8, device.data()}, {2, frames * 8, tap.data()}};
    AudioBuffer outputs[] = {{2, frames * 8, out.data()}};
    AudioBufferList input{inputs, 2}, output{outputs, 1};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = allocationCount();
        bool heard = AudioGain::mix(input, output, 0.25f, 1);
        allocations += allocationCount() - before;
        benchmark::DoNotOptimize(heard);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(allocations);
    state.counters["frames"] = frames;
}
BENCHMARK(mixStereoCycle)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
