/*
 * Checks how temperatures, fans, system power and the thermal level are built from four callable
 * sources. FakeMachine stands behind these sources, so a test can change its fields between reads
 * and the same reader sees the new values. The flags passed to the reader work both ways: a test
 * switches a source off through them, and the reader turns temperatures off there when no sensor
 * reads sensibly.
 */
#include "QuorvelCore/Readers/HeatReader.hpp"

#include "Readers/TestFlags.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace quorvel {
namespace {

using testing::TestFlags;

// Holds what the sources hand out. Some tests fill it by position (sensors, smc, thermal), so the
// order of the fields matters.
struct FakeMachine {
    std::vector<std::pair<std::string, double>> sensors{};
    std::map<std::string, double> smc{};
    int thermal = 0;
    bool thermalZones = false;
    // Counts each lookup, also of a key that is missing, so 0 proves that the source was not asked
    // at all.
    int smcReads = 0;

    // The callables capture this: the machine must stay where it is and outlive the readers made
    // from it.
    HeatReader::Sources sources()
    {
        return {[this](csi_temp* out, int capacity) {
                    int count = 0;
                    for (const auto& [name, celsius] : sensors) {
                        // The buffer has room for capacity entries; sensors beyond that are
                        // dropped.
                        if (count == capacity)
                            break;
                        // strncpy writes no ending zero when the name fills its limit. Clearing
                        // the entry and copying one byte less than the field keeps the name
                        // terminated.
                        std::memset(&out[count], 0, sizeof out[count]);
                        std::strncpy(out[count].name, name.c_str(), sizeof out[count].name - 1);
                        out[count++].celsius = celsius;
                    }
                    return count;
                },
                [this](const std::string& key) -> std::optional<double> {
                    ++smcReads;
                    auto found = smc.find(key);
                    // A missing key gives nullopt, which is not the same as a key that reads 0.
                    return found == smc.end() ? std::nullopt : std::optional<double>(found->second);
                },
                [this] { return thermal; }, [this] { return thermalZones; }};
    }
};

TEST(HeatReader, GroupsChipSensorsIntoHottestAndAverage)
{
    TestFlags flags;
    FakeMachine machine{.sensors = {{"PMU tdie3", 48.0}, {"pACC MTR Temp Sensor1", 51.5}}};
    HeatSample heat = HeatReader(flags.flags, machine.sources()).read();
    EXPECT_EQ(heat.cpuCelsius, 51.5);
    EXPECT_EQ(heat.sensorCount, 2);
    // The average is (48.0 + 51.5) / 2 = 49.75.
    EXPECT_EQ(heat.parts, (std::vector<SensorPart>{{"Chip, hottest core", 51.5}, {"Chip, average", 49.75}}));
}

TEST(HeatReader, StorageAndBatteryOnlyGiveNoChipTemperature)
{
    TestFlags flags;
    FakeMachine machine{
        .sensors = {{"Battery BAT0 temp1", 33.0}, {"NAND Composite", 41.0}, {"acpitz", 0.0}, {"x", 130.0}}};
    HeatSample heat = HeatReader(flags.flags, machine.sources()).read();
    EXPECT_FALSE(heat.cpuCelsius);
    // Four sensors answer but two count: 0.0 and 130.0 are both refused, so the ends of the range
    // lie outside it.
    EXPECT_EQ(heat.sensorCount, 2);
    EXPECT_EQ(heat.parts, (std::vector<SensorPart>{{"SSD", 41.0}, {"Battery", 33.0}}));

    // Plain sensors (here a GPU) stand in for the chip when no chip sensor answers.
    machine.sensors.push_back({"amdgpu edge", 66.0});
    EXPECT_EQ(HeatReader(flags.flags, machine.sources()).read().cpuCelsius, 66.0);
}

TEST(HeatReader, SensorsThatNeverReadSensiblyTurnTemperaturesOff)
{
    struct Case {
        std::vector<std::pair<std::string, double>> sensors;
        const char* reason;
    } cases[] = {
        {{}, "no temperature sensors answered"},
        {{{"pACC a", 0.0}, {"pACC b", 130.0}}, "every sensor read outside 0–130 °C"},
    };
    for (const Case& c : cases) {
        // Turning temperatures off is kept in the flags, so each case needs its own set.
        TestFlags flags;
        FakeMachine machine{.sensors = c.sensors};
        HeatReader reader(flags.flags, machine.sources());
        reader.read();
        EXPECT_FALSE(flags.flags.isOn(FeatureFlag::hidTemps));
        ASSERT_EQ(flags.log.size(), 1u);
        EXPECT_EQ(flags.log[0],
                  std::string("Quorvel: turned off hidTemps for this session (") + c.reason + ")");
        // A sensible sensor that turns up now comes too late: the flag is off and the reader no
        // longer counts it.
        machine.sensors = {{"pACC a", 50.0}};
        HeatSample later = reader.read();
        EXPECT_FALSE(later.cpuCelsius);
        EXPECT_EQ(later.sensorCount, 0);
    }
}

TEST(HeatReader, FansAndSystemPowerFromSMCKeys)
{
    TestFlags flags;
    FakeMachine machine;
    // FNum announces six fans and three are reported. F1 is dropped for its speed of 65535, F2 and
    // F3 get 0 for the limits they lack, and F4 is left out although its speed is like F2's, as
    // fans past the fourth are not taken.
    machine.smc = {{"FNum", 6},    {"F0Ac", 2000}, {"F0Mn", 1200}, {"F0Mx", 6000}, {"F1Ac", 65535},
                   {"F2Ac", 1500}, {"F3Ac", 1700}, {"F3Mx", 5000}, {"F4Ac", 1800}, {"PSTR", 0.3}};
    HeatReader reader(flags.flags, machine.sources());
    HeatSample heat = reader.read();
    EXPECT_EQ(heat.fans, (std::vector<FanSample>{{2000, 1200, 6000}, {1500, 0, 0}, {1700, 0, 5000}}));
    EXPECT_FALSE(heat.systemWatts);
    // Power counts only within a plausible range: 0.3 and 612 both give nothing, 18.25 passes. A
    // refused value does not stop later reads from trying again.
    machine.smc["PSTR"] = 612;
    EXPECT_FALSE(reader.read().systemWatts);
    machine.smc["PSTR"] = 18.25;
    machine.smc.erase("FNum"); // the count is read once and kept
    HeatSample again = reader.read();
    EXPECT_EQ(again.systemWatts, 18.25);
    EXPECT_EQ(again.fans.size(), 3u);
}

TEST(HeatReader, SwitchesOffSkipTheirSources)
{
    TestFlags flags;
    flags.settings.set("flag.smcRead", false);
    // By position: one chip sensor, three SMC keys and thermal 2, which is read as serious.
    FakeMachine machine{{{"pACC a", 50.0}}, {{"FNum", 1}, {"F0Ac", 1000}, {"PSTR", 20}}, 2};
    HeatSample heat = HeatReader(flags.flags, machine.sources()).read();
    EXPECT_EQ(machine.smcReads, 0);
    EXPECT_TRUE(heat.fans.empty());
    EXPECT_FALSE(heat.systemWatts);
    EXPECT_EQ(heat.cpuCelsius, 50.0);
    EXPECT_EQ(heat.thermal, ThermalLevel::serious);
}

TEST(HeatReader, OnlyATemperatureOrAThermalZoneTellsHowHotTheMachineIs)
{
    TestFlags flags;
    // Fans and power, but no temperature and no thermal zone: the level would only be its default.
    FakeMachine machine{{}, {{"FNum", 1}, {"F0Ac", 1000}, {"PSTR", 20}}};
    HeatReader fansOnly(flags.flags, machine.sources());
    fansOnly.read();
    // The fan and power keys are there, yet they do not count as an answer about heat.
    EXPECT_FALSE(fansOnly.answered());
    machine.thermalZones = true;
    HeatReader zones(flags.flags, machine.sources());
    zones.read();
    EXPECT_TRUE(zones.answered());
    // The empty sensor list has turned temperatures off in the first flags, so a reader using
    // those would ignore this sensor.
    TestFlags other;
    FakeMachine sensor{{{"pACC a", 50.0}}};
    HeatReader withSensor(other.flags, sensor.sources());
    withSensor.read();
    EXPECT_TRUE(withSensor.answered());
}

} // namespace
} // namespace quorvel
