// The app's own cost: a CPU figure over about the last minute, held back until the trail spans 4 seconds.
#include "QuorvelCore/Sampling/SelfMeter.hpp"
#include "SamplingTestSupport.hpp"

namespace quorvel::testing {
namespace {

constexpr std::uint64_t second = 1'000'000'000ull;

TEST(SelfMeter, CpuWaitsForFourSecondsThenCoversTheLastMinuteWithChildren)
{
    FakeReaders readers;
    SelfMeter meter;
    csi_proc own = record(1, 1, true, 0);
    own.footprint = 30'000'000;
    readers.self = own;

    meter.measure(100 * second, readers);
    readers.self->cpu_ticks = second / 10;
    meter.measure(103 * second, readers); // 3 s: too short a span
    EXPECT_EQ(meter.cost().cpuOfOneCore, 0);
    EXPECT_EQ(meter.cost().footprint, 30'000'000u);

    readers.self->cpu_ticks = second / 10;
    readers.childrenCPU = 0.1; // a finished ps run counts
    meter.measure(105 * second, readers);
    EXPECT_NEAR(meter.cost().cpuOfOneCore, 4, 1e-9); // 0.2 s over 5 s

    for (int at = 106; at <= 175; ++at)
        meter.measure(static_cast<std::uint64_t>(at) * second, readers);
    EXPECT_GE(meter.trail().front().at, 175 - 60);
    EXPECT_NEAR(meter.cost().cpuOfOneCore, 0, 1e-9);

    readers.self.reset(); // a failed own read keeps the last figures
    meter.measure(180 * second, readers);
    EXPECT_EQ(meter.cost().footprint, 30'000'000u);
}

TEST(SelfMeter, TwoEntriesStayHoweverOld)
{
    FakeReaders readers;
    readers.self = record(1, 1, true, 0);
    SelfMeter meter;
    meter.measure(0, readers);
    readers.self->cpu_ticks = 10 * second;
    meter.measure(1000 * second, readers);
    EXPECT_EQ(meter.trail().size(), 2u);
    EXPECT_NEAR(meter.cost().cpuOfOneCore, 1, 1e-9);
}

} // namespace
} // namespace quorvel::testing
