/*
 * Checks how the model, chip, memory size and core counts of a machine are worked out from
 * firmware, /proc and /sys files. The text helpers are called directly with sample strings;
 * MachineInfo::read then runs on temporary trees that hold only the files a case needs. What is
 * left out or damaged shows the fallbacks, such as "Mac" for the model and 0 for the core count.
 */
#include "QuorvelCore/Readers/MachineInfo.hpp"

#include "Readers/TestFlags.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

TEST(MachineInfo, NamesFromProductNamesAndModelIdentifiers)
{
    // The explicit length 28 keeps the ending zero byte in the string; a plain literal would stop
    // before it. Both that byte and the bracketed size and year must go.
    EXPECT_EQ(MachineInfo::cleanProductName(std::string("MacBook Pro (14-inch, 2023)\0", 28)), "MacBook Pro");
    // Nothing is left of a space and a zero byte, so there is no name rather than an empty one.
    EXPECT_FALSE(MachineInfo::cleanProductName(std::string(" \0", 2)));
    // The numbers at the end are dropped and the words are split, with the i of iMac kept on its
    // word.
    EXPECT_EQ(MachineInfo::familyName("Mac14,2"), "Mac");
    EXPECT_EQ(MachineInfo::familyName("MacBookAir10,1"), "MacBook Air");
    EXPECT_EQ(MachineInfo::familyName("iMacPro1,1"), "iMac Pro");
}

TEST(MachineInfo, PCNamesAsTheirOwnersKnowThem)
{
    struct Case {
        MachineInfo::DMIProduct product;
        std::optional<std::string> expected;
    };
    // The maker goes in front in a short form (Dell Inc. gives Dell) unless the name already
    // starts with it, as with HP. For the Lenovo with an empty version the fourth text is used, so
    // 20XW0055GE gives ThinkPad X1 Carbon Gen 9. Surface Laptop 4 and QEMU's Standard PC stay
    // without a maker, and filler such as System Product Name gives no name at all.
    const Case cases[] = {
        // Lenovo puts the order number in product_name and the model in product_version.
        {{"LENOVO", "21HM004GUS", "ThinkPad T14s Gen 4", "ThinkPad T14s Gen 4"}, "ThinkPad T14s Gen 4"},
        {{"LENOVO", "82SJ", "Lenovo Slim 7 Pro X 14ARH7", "Slim 7 Pro X"}, "Lenovo Slim 7 Pro X 14ARH7"},
        {{"LENOVO", "20XW0055GE", "", "ThinkPad X1 Carbon Gen 9"}, "ThinkPad X1 Carbon Gen 9"},
        {{"Dell Inc.", "Latitude 5420", "", "Latitude"}, "Dell Latitude 5420"},
        {{"Dell Inc.", "XPS 13 9310", "", ""}, "Dell XPS 13 9310"},
        {{"HP", "HP EliteBook 840 G8 Notebook PC", "SBKPF", ""}, "HP EliteBook 840 G8 Notebook PC"},
        {{"ASUSTeK COMPUTER INC.", "ZenBook UX425EA_UX425EA", "1.0", ""}, "ASUS ZenBook UX425EA_UX425EA"},
        {{"Framework", "Laptop", "A6", "Laptop"}, "Framework Laptop"},
        {{"Microsoft Corporation", "Surface Laptop 4", "124I:00036T:000M:0300000D:11", ""}, "Surface Laptop 4"},
        {{"QEMU", "Standard PC", "pc-q35-7.2", ""}, "Standard PC"},
        {{"System manufacturer", "System Product Name", "System Version", "To be filled by O.E.M."}, std::nullopt},
        {{std::nullopt, "X570 AORUS ELITE", std::nullopt, std::nullopt}, "X570 AORUS ELITE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MachineInfo::dmiModelName(c.product), c.expected) << c.product.name.value_or("");

    // The same Lenovo rule through files, where each value ends in a line break that must not
    // reach the name.
    TemporaryFolder lenovo;
    lenovo.write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
    lenovo.write("sys/class/dmi/id/product_name", "21HM004GUS\n");
    lenovo.write("sys/class/dmi/id/product_version", "ThinkPad T14s Gen 4\n");
    EXPECT_EQ(MachineInfo::read(lenovo.path()).modelName, "ThinkPad T14s Gen 4");
}

// "0-2147483647" allocated gigabytes and hung; a FIFO in place of the file hung the reader.
TEST(MachineInfo, DamagedCPUListsAreRefused)
{
    // Only CPUs 0 to 7 are possible, so a list that goes beyond them is refused as a whole: 0-15
    // gives 0 cores, not 8. The last one has no start to its range.
    for (const char* online : {"0-2147483647\n", "0-15\n", "-3\n"}) {
        TemporaryFolder tree;
        tree.write("sys/devices/system/cpu/possible", "0-7\n");
        tree.write("sys/devices/system/cpu/online", online);
        EXPECT_EQ(MachineInfo::read(tree.path()).coreCount, 0) << online;
    }
    TemporaryFolder tree;
    tree.write("sys/devices/system/cpu/possible", "0-7\n");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here. The test ends
    // only if the reader does not wait.
    ASSERT_EQ(mkfifo(tree.path("sys/devices/system/cpu/online").c_str(), 0600), 0);
    // Writing this file first creates the folder, which mkfifo would not do.
    tree.write("sys/class/dmi/id/sys_vendor", "");
    ASSERT_EQ(mkfifo(tree.path("sys/class/dmi/id/product_name").c_str(), 0600), 0);
    MachineInfo info = MachineInfo::read(tree.path());
    EXPECT_EQ(info.coreCount, 0);
    EXPECT_EQ(info.modelName, "Mac");
}

TEST(MachineInfo, WithoutFirmwareTheModelNamesNoOne)
{
    // The host name and the pretty name are the owner's ("Anna's Laptop"): never taken for the model.
    const char* hostNames[] = {"studio-box\n", "localhost\n", nullptr};
    // nullptr stands for a tree without a hostname file.
    for (const char* hostName : hostNames) {
        TemporaryFolder tree;
        tree.write("etc/machine-info", "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Anna's Laptop\"\n");
        if (hostName)
            tree.write("proc/sys/kernel/hostname", hostName);
        EXPECT_EQ(MachineInfo::read(tree.path()).modelName, "Mac") << (hostName ? hostName : "none");
    }
}

TEST(MachineInfo, ChipNames)
{
    EXPECT_EQ(MachineInfo::chipName(std::nullopt), "Apple silicon");
    EXPECT_EQ(MachineInfo::chipName("Apple M3 Max"), "M3 Max");
    // The marks (R) and (TM) go, and so does everything after the tier: i9-9880H becomes i9.
    EXPECT_EQ(MachineInfo::chipName("Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz"), "Intel Core i9");
    EXPECT_EQ(MachineInfo::chipName("11th Gen Intel(R) Core(TM) i7-1185G7 @ 3.00GHz"),
              "11th Gen Intel Core i7");
    // Only the space at the end is trimmed; the double space inside the name stays.
    EXPECT_EQ(MachineInfo::chipName("AMD Ryzen 7 7840U w/ Radeon  780M Graphics "),
              "AMD Ryzen 7 7840U w/ Radeon  780M Graphics");
}

TEST(MachineInfo, MemoryAndDetailLine)
{
    MachineInfo info;
    info.chip = "M2 Pro";
    // 16 x 1024 x 1024 x 1024 bytes, so memoryGB counts in powers of two.
    info.memoryBytes = 17'179'869'184ull;
    EXPECT_EQ(info.memoryGB(), 16);
    EXPECT_EQ(info.detailLine(), "M2 Pro \u00B7 16 GB");
}

TEST(MachineInfo, ReadsATree)
{
    TemporaryFolder tree;
    // Length 31 includes the zero byte that ends a device tree string; the model name must come
    // out without it.
    tree.write("sys/firmware/devicetree/base/model", std::string("Raspberry Pi 5 Model B Rev 1.0\0", 31));
    tree.write("proc/meminfo", "MemTotal:  8388608 kB\n");
    // This tree has no list of possible CPUs, and the online list is then accepted alone.
    tree.write("sys/devices/system/cpu/online", "0-7\n");
    // Capacity splits the cores: the two at 1024 count as performance cores, the six at 446 as
    // efficiency cores.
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
    // The tree holds no battery, so the answer comes from the MacBook name.
    EXPECT_TRUE(intelMac.hasBattery);
    // Without capacity files the cores are not split, and both counts stay 0.
    EXPECT_EQ(intelMac.performanceCores + intelMac.efficiencyCores, 0);
}

} // namespace
} // namespace quorvel
