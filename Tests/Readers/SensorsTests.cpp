/*
 * Checks how hardware temperatures are named, read and turned into a heat level. The naming test
 * calls pure functions; the other two write a sysfs-style tree, read it, change files and read
 * again, so the order of writes and reads is part of what they check.
 */
#include "Platform/Sensors/SensorNames.hpp"
#include "Platform/Sensors/TemperatureSensors.hpp"
#include "Platform/Sensors/ThermalState.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

TEST(SensorNames, TranslatesChipsIntoTheHeatFamilies)
{
    // The family prefix depends on the chip, and the label is appended unchanged. Chips outside
    // the families, such as `acpitz`, keep their own name in front.
    struct Case {
        const char* chip;
        const char* label;
        const char* name;
    } cases[] = {
        {"coretemp", "Core 0", "pACC Core 0"},
        {"k10temp", "Tctl", "pACC Tctl"},
        {"zenpower", "Tdie", "pACC Tdie"},
        {"cpu_thermal", "temp1", "pACC temp1"},
        {"pch_cannonlake", "temp1", "PMU tdev temp1"},
        {"nvme", "Composite", "NAND Composite"},
        {"drivetemp", "temp1", "NAND temp1"},
        {"BAT0", "temp1", "Battery temp1"},
        {"amdgpu", "edge", "amdgpu edge"},
        {"acpitz", "temp1", "acpitz temp1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sensor_names::forHwmon(c.chip, c.label), c.name);
    EXPECT_EQ(sensor_names::forThermalZone("x86_pkg_temp"), "pACC x86_pkg_temp");
    EXPECT_EQ(sensor_names::forThermalZone("iwlwifi_1"), "iwlwifi_1");
}

TEST(TemperatureSensors, ThermalZonesOnlyWithoutHwmonAndRescanEverySixtyReads)
{
    TemporaryFolder tree;
    tree.write("sys/class/thermal/thermal_zone0/type", "x86_pkg_temp\n");
    tree.write("sys/class/thermal/thermal_zone0/temp", "47000\n");
    TemperatureSensors sensors(tree.path());
    csi_temp out[8];
    ASSERT_EQ(sensors.read(out, 8), 1);
    EXPECT_STREQ(out[0].name, "pACC x86_pkg_temp");
    EXPECT_DOUBLE_EQ(out[0].celsius, 47.0);

    // No label file is written, so the name falls back to `temp1`. The chip goes unnoticed for now
    // because the sensor list is already cached.
    tree.write("sys/class/hwmon/hwmon0/name", "nvme\n");
    tree.write("sys/class/hwmon/hwmon0/temp1_input", "38850\n");
    // The sensor list is kept until the sixtieth read after a scan.
    for (int read = 1; read < TemperatureSensors::rescanEvery; ++read)
        ASSERT_EQ(sensors.read(out, 8), 1) << read;
    // This read rescans. The count stays at 1, not 2, because the thermal zone is dropped once a
    // hwmon chip is found.
    ASSERT_EQ(sensors.read(out, 8), 1);
    EXPECT_STREQ(out[0].name, "NAND temp1");
    EXPECT_EQ(sensors.read(out, 0), 0);
}

TEST(ThermalState, TripPointsAndThrottlingCoolingDevices)
{
    TemporaryFolder tree;
    EXPECT_EQ(readThermalState(tree.path()), 0);
    tree.write("sys/class/thermal/thermal_zone0/temp", "96000\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "95000\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_1_temp", "100000\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_1_type", "hot\n");
    tree.write("sys/class/thermal/cooling_device0/type", "Fan\n");
    tree.write("sys/class/thermal/cooling_device0/cur_state", "3\n");
    EXPECT_EQ(readThermalState(tree.path()), 1);
    // Temperatures are in thousandths of a degree. 96 °C passed just the passive point at 95 and
    // gave 1; 101 °C also passes the hot point at 100, and the higher level wins.
    tree.write("sys/class/thermal/thermal_zone0/temp", "101000\n");
    EXPECT_EQ(readThermalState(tree.path()), 2);
    // At 50 °C both trip points are clear, so the level of 1 has to come from the cooling devices.
    tree.write("sys/class/thermal/thermal_zone0/temp", "50000\n");
    tree.write("sys/class/thermal/cooling_device1/type", "Processor\n");
    tree.write("sys/class/thermal/cooling_device1/cur_state", "2\n");
    EXPECT_EQ(readThermalState(tree.path()), 1);
}

} // namespace
} // namespace quorvel
