#include "QuorvelCore/Readers/MachineInfo.hpp"

#include "Readers/TestFlags.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

TEST(MachineInfo, NamesFromProductNamesAndModelIdentifiers)
{
    EXPECT_EQ(MachineInfo::cleanProductName(std::string("MacBook Pro (14-inch, 2023)\0", 28)), "MacBook Pro");
    EXPECT_FALSE(MachineInfo::cleanProductName(std::string(" \0", 2)));
    EXPECT_EQ(MachineInfo::familyName("Mac14,2"), "Mac");
    EXPECT_EQ(MachineInfo::familyName("MacBookAir10,1"), "MacBook Air");
    EXPECT_EQ(MachineInfo::familyName("iMacPro1,1"), "iMac Pro");
}

TEST(MachineInfo, ChipNames)
{
    EXPECT_EQ(MachineInfo::chipName(std::nullopt), "Apple silicon");
    EXPECT_EQ(MachineInfo::chipName("Apple M3 Max"), "M3 Max");
    EXPECT_EQ(MachineInfo::chipName("Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz"), "Intel Core i9");
    EXPECT_EQ(MachineInfo::chipName("11th Gen Intel(R) Core(TM) i7-1185G7 @ 3.00GHz"),
              "11th Gen Intel Core i7");
    EXPECT_EQ(MachineInfo::chipName("AMD Ryzen 7 7840U w/ Radeon  780M Graphics "),
              "AMD Ryzen 7 7840U w/ Radeon  780M Graphics");
}

TEST(MachineInfo, MemoryAndDetailLine)
{
    MachineInfo info;
    info.chip = "M2 Pro";
    info.memoryBytes = 17'179'869'184ull;
    EXPECT_EQ(info.memoryGB(), 16);
    EXPECT_EQ(info.detailLine(), "M2 Pro \u00B7 16 GB");
}

TEST(MachineInfo, ReadsATree)
{
    TemporaryFolder tree;
    tree.write("sys/firmware/devicetree/base/model", std::string("Raspberry Pi 5 Model B Rev 1.0\0", 31));
    tree.write("proc/meminfo", "MemTotal:  8388608 kB\n");
    tree.write("sys/devices/system/cpu/online", "0-7\n");
    for (int cpu = 0; cpu < 8; ++cpu)
        tree.write("sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpu_capacity",
                   cpu < 2 ? "1024\n" : "446\n");
    MachineInfo info = MachineInfo::read(tree.path());
    EXPECT_EQ(info.modelName, "Raspberry Pi 5 Model B Rev 1.0");
    EXPECT_EQ(info.chip, "Apple silicon"); // no brand string: the fallback text
    EXPECT_EQ(info.memoryGB(), 8);
    EXPECT_EQ(info.coreCount, 8);
    EXPECT_EQ(info.performanceCores, 2);
    EXPECT_EQ(info.efficiencyCores, 6);
    EXPECT_FALSE(info.hasBattery);

    TemporaryFolder mac;
    mac.write("sys/class/dmi/id/product_name", "MacBookPro11,1\n");
    MachineInfo intelMac = MachineInfo::read(mac.path());
    EXPECT_EQ(intelMac.modelName, "MacBook Pro");
    EXPECT_TRUE(intelMac.hasBattery);
    EXPECT_EQ(intelMac.performanceCores + intelMac.efficiencyCores, 0);
}

} // namespace
} // namespace quorvel
