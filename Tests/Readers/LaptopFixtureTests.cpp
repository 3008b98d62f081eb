// The readers on a fixture laptop (Tests/Fixtures/Readers/laptop, and laptop-later one second on): what a
// real laptop with a battery, fans, sensors, a GPU and sleep holds gives them.

#include "QuorvelCore/Readers/AssertionsReader.hpp"
#include "QuorvelCore/Readers/BatteryReader.hpp"
#include "QuorvelCore/Readers/CPUReader.hpp"
#include "QuorvelCore/Readers/GPUReader.hpp"
#include "QuorvelCore/Readers/HeatReader.hpp"
#include "QuorvelCore/Readers/MachineInfo.hpp"
#include "QuorvelCore/Readers/MemoryReader.hpp"

#include "Readers/TestFlags.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::fixture;
using testing::TestFlags;

TEST(LaptopFixture, TemperaturesFansAndSystemPower)
{
    TestFlags flags;
    HeatSample heat = HeatReader(flags.flags, fixture("laptop")).read();
    EXPECT_EQ(heat.cpuCelsius, 62.0);
    EXPECT_EQ(heat.sensorCount, 10);
    ASSERT_EQ(heat.parts.size(), 5u);
    EXPECT_EQ(heat.parts[1], (SensorPart{"Chip, average", 59.6}));
    EXPECT_EQ(heat.parts[3], (SensorPart{"SSD", 41.85}));
    EXPECT_EQ(heat.fans, (std::vector<FanSample>{{3120, 1200, 5500}, {2980, 1200, 5500}}));
    EXPECT_EQ(heat.systemWatts, 12.5);
    EXPECT_EQ(heat.thermal, ThermalLevel::nominal); // a spinning fan is not throttling
    EXPECT_TRUE(flags.log.empty());
}

TEST(LaptopFixture, BatteryCyclesHealthAndTimeLeft)
{
    auto battery = BatteryReader::read(fixture("laptop"));
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->percent, 72);
    EXPECT_TRUE(battery->onBattery);
    EXPECT_FALSE(battery->isCharging);
    EXPECT_EQ(battery->cycles, 187);
    EXPECT_NEAR(*battery->healthPercent, 54.0 / 57.0 * 100, 1e-9);
    EXPECT_EQ(battery->minutesToEmpty, 186); // 38.88 Wh at 12.5 W
}

TEST(LaptopFixture, GPUSharesBetweenTwoMoments)
{
    TestFlags flags;
    FakeClock clock;
    GPUReader reader(flags.flags, fixture("laptop"), clock);
    EXPECT_EQ(reader.read().first, (GPUSample{23, 536870912}));
    clock.advance(1);
    reader.setRoot(fixture("laptop-later"));
    auto [sample, shares] = reader.read();
    EXPECT_EQ(sample->percent, 31);
    // firefox's client is open on two descriptors and counts once.
    EXPECT_EQ(shares, (GPUReader::Shares{{2345, 30.0}, {3456, 18.0}}));
}

TEST(LaptopFixture, SleepHoldsCPUMemoryAndMachine)
{
    FakePowerHolds holds(fixture("laptop/dbus/org.freedesktop.login1/ListInhibitors.json"));
    EXPECT_EQ(AssertionsReader::read(holds).size(), 3u);

    CPUReader cpu(fixture("laptop"));
    cpu.read();
    cpu.setRoot(fixture("laptop-later"));
    EXPECT_DOUBLE_EQ(cpu.read().total, 56.25);

    auto memory = MemoryReader::readChecked(fixture("laptop"));
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->pressure, MemoryPressure::warning); // some avg10 = 14.2
    EXPECT_EQ(memory->compressed, 409600u * 1024);

    MachineInfo machine = MachineInfo::read(fixture("laptop"));
    EXPECT_EQ(machine.modelName, "ThinkPad X1 Carbon Gen 9");
    // MemTotal 16,384,000 kB: the total every screen names, as free and the Overview do.
    EXPECT_EQ(machine.detailLine(), "11th Gen Intel Core i7 \u00B7 15.6 GB");
    EXPECT_TRUE(machine.hasBattery);
}

} // namespace
} // namespace quorvel
