/*
 * Checks how GPU load and each process's share of GPU time are read from /sys and /proc, and how
 * the graphics chip and the users of a neural accelerator are found there. The files come from a
 * temporary folder that the test fills and passes as the root. Shares are differences between two
 * reads of one reader, so those tests write counters, read, advance the fake clock, write larger
 * counters and read again. TestFlags carries the switches and the log, which show a feature turned
 * off by the test or by the reader itself.
 */
#include "QuorvelCore/Readers/GPUReader.hpp"
#include "QuorvelCore/Readers/GraphicsInfo.hpp"

#include "Readers/TestFlags.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;
using testing::TestFlags;

// Lays out one open DRM descriptor of a process: a link under fd and the matching text under
// fdinfo. Calling it again with the same pid and fd rewrites only the fdinfo text, which is how a
// client's engine time grows between reads. ns is a running total, not a share.
void writeClient(const TemporaryFolder& tree, int pid, int fd, int client, unsigned long long ns)
{
    std::string base = "proc/" + std::to_string(pid);
    // is_symlink looks at the link itself, so the check also holds on a machine that has no such
    // render node.
    if (!std::filesystem::is_symlink(tree.path(base + "/fd/" + std::to_string(fd))))
        tree.link(base + "/fd/" + std::to_string(fd), "/dev/dri/renderD128");
    tree.write(base + "/fdinfo/" + std::to_string(fd),
               "pos:\t0\ndrm-driver:\tamdgpu\ndrm-pdev:\t0000:03:00.0\ndrm-client-id:\t" +
                   std::to_string(client) + "\ndrm-engine-gfx:\t" + std::to_string(ns) +
                   " ns\ndrm-engine-capacity-gfx:\t2\n");
}

TEST(GPUReader, FdinfoTimeOfDRMClientsOnly)
{
    auto client = GPUReader::parseFdinfo("drm-driver:\ti915\ndrm-pdev:\t0000:00:02.0\ndrm-client-id:\t7\n"
                                         "drm-engine-render:\t1000 ns\ndrm-engine-video:\t500 ns\n"
                                         "drm-engine-capacity-video:\t2\ndrm-cycles-rcs:\t99\n");
    ASSERT_TRUE(client);
    // 1000 + 500 = 1500: engine times are summed, while the capacity of 2 and the 99 cycles stay
    // out. The key joins PCI address and client id, so equal ids on two devices stay apart.
    EXPECT_EQ(*client, std::make_pair(std::string("0000:00:02.0/7"), std::uint64_t{1500}));
    // A descriptor without DRM lines gives an empty result, not a time of zero.
    EXPECT_FALSE(GPUReader::parseFdinfo("pos:\t0\nflags:\t02\n"));
}

TEST(GPUReader, ShareTableFromTwoReads)
{
    GPUReader::Times before{{1, 0}, {2, 1000}, {3, 0}, {4, 500}};
    GPUReader::Times after{{1, 30'000'000}, {2, 1000 + 400'000}, {3, 2'500'000'000}, {4, 100}, {5, 9}};
    double worst = 0;
    // With 1.0 second between the reads, pid 1 used 0.03 s of it, which makes 3 %.
    auto shares = GPUReader::shares(before, after, 1.0, worst);
    EXPECT_DOUBLE_EQ(shares.at(1), 3.0);
    EXPECT_FALSE(shares.count(2)); // 0.04 % is left out
    EXPECT_EQ(shares.at(3), 100);  // 250 % is capped
    EXPECT_FALSE(shares.count(4)); // time went down: a reused pid
    EXPECT_FALSE(shares.count(5)); // no previous time
    // worst takes the highest share before the cap, here pid 3's 250, so an impossible reading
    // stays visible although its share says 100.
    EXPECT_DOUBLE_EQ(worst, 250);
}

TEST(GPUReader, ReadsSharesFromFdinfoAndGuardsAgainstMisreads)
{
    TemporaryFolder tree;
    TestFlags flags;
    FakeClock clock;
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "37\n");
    tree.write("sys/class/drm/card0-DP-1/status", "connected\n");
    writeClient(tree, 100, 5, 1, 0);
    writeClient(tree, 100, 6, 1, 0); // the same client on a second descriptor counts once
    GPUReader reader(flags.flags, tree.path(), clock);
    // The first read has no earlier times to compare with, so it gives the overall load but no
    // shares.
    auto [sample, first] = reader.read();
    EXPECT_EQ(sample, (GPUSample{37, std::nullopt}));
    EXPECT_TRUE(first.empty());

    clock.advance(1);
    writeClient(tree, 100, 5, 1, 30'000'000);
    writeClient(tree, 100, 6, 1, 30'000'000);
    // 30 ms in one second is 3 %. Counting both descriptors would give 6 %.
    EXPECT_EQ(reader.read().second, (GPUReader::Shares{{100, 3.0}}));

    clock.advance(1);
    writeClient(tree, 100, 5, 1, 30'000'000 + 4'017'000'000ull);
    writeClient(tree, 100, 6, 1, 30'000'000 + 4'017'000'000ull);
    // 4.017 s of GPU time within one second is 401.7 %, logged as 401%. The reader takes that for
    // a misread: it drops the shares of this read and turns the flag off.
    EXPECT_TRUE(reader.read().second.empty());
    EXPECT_FALSE(flags.flags.isOn(FeatureFlag::agxClients));
    EXPECT_EQ(flags.log,
              (std::vector<std::string>{
                  "Quorvel: turned off agxClients for this session (per-app GPU time read 401%)"}));
    clock.advance(1);
    EXPECT_TRUE(reader.read().second.empty());
}

TEST(GPUReader, SwitchedOffPerProcessTimeReadsNoClients)
{
    TemporaryFolder tree;
    TestFlags flags;
    FakeClock clock;
    flags.settings.set("flag.agxClients", false);
    writeClient(tree, 100, 5, 1, 0);
    GPUReader reader(flags.flags, tree.path(), clock);
    EXPECT_EQ(reader.read(), (std::pair<std::optional<GPUSample>, GPUReader::Shares>{}));
    clock.advance(1);
    // Half a second of GPU time in one second would show as 50 % if clients were still read.
    writeClient(tree, 100, 5, 1, 500'000'000);
    EXPECT_TRUE(reader.read().second.empty());
}

TEST(GraphicsInfo, TheChipIsNamedFromItsPCIIds)
{
    // A cut-down pci.ids: vendors start a line, their devices follow one tab, subsystems two. 73ff
    // stands under both 1002 and 8086, so a device id means something only within its vendor's
    // block.
    const std::string ids = "# comment\n"
                            "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                            "\t15bf  Phoenix1\n"
                            "\t73ff  Navi 23 [Radeon RX 6600/6600 XT/6600M]\n"
                            "\t\t1462 5025  Radeon RX 6600 MECH 2X\n"
                            "8086  Intel Corporation\n"
                            "\t5917  UHD Graphics 620\n"
                            "\t73ff  Not a graphics chip\n"
                            "C 03  Display controller\n";
    struct Case {
        const char* uevent;
        bool withIds;
        std::optional<std::string> expected;
    };
    // A name in square brackets wins over the code name before it, and Phoenix1, which has none,
    // is kept as it is. The uevent ids are in upper case and the list is in lower case (73FF,
    // 73ff), so the match must ignore case.
    const Case cases[] = {
        {"DRIVER=i915\nPCI_ID=8086:5917\n", true, "Intel UHD Graphics 620"},
        {"DRIVER=amdgpu\nPCI_ID=1002:73FF\n", true, "AMD Radeon RX 6600/6600 XT/6600M"},
        {"DRIVER=amdgpu\nPCI_ID=1002:15BF\n", true, "AMD Phoenix1"},
        {"DRIVER=nouveau\nPCI_ID=10DE:2504\n", true, "NVIDIA graphics"}, // not in the list: its maker
        {"DRIVER=i915\nPCI_ID=8086:5917\n", false, "Intel graphics"},   // no list installed
        {"DRIVER=panfrost\nOF_NAME=gpu\n", true, "panfrost graphics"},   // not on PCI: its driver
        {"", true, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so that a list written for an earlier one cannot supply the
        // name.
        TemporaryFolder tree;
        tree.write("sys/class/drm/card0-eDP-1/status", "connected\n");
        tree.write("sys/class/drm/card0/device/uevent", c.uevent);
        if (c.withIds)
            tree.write("usr/share/misc/pci.ids", ids);
        EXPECT_EQ(GraphicsInfo::chipName(tree.path()), c.expected) << c.uevent;
    }
    TemporaryFolder empty;
    EXPECT_EQ(GraphicsInfo::chipName(empty.path()), std::nullopt);
}

TEST(GraphicsInfo, NeuralAcceleratorAndItsUsers)
{
    TemporaryFolder tree;
    TestFlags flags;
    EXPECT_FALSE(GraphicsInfo::hasNeuralEngine(tree.path()));
    tree.write("sys/class/accel/accel0/dev", "261:0\n");
    tree.link("proc/42/fd/7", "/dev/accel/accel0");
    tree.link("proc/43/fd/7", "/dev/dri/renderD128");
    EXPECT_TRUE(GraphicsInfo::hasNeuralEngine(tree.path()));
    // Pid 43 has only a render node open, which does not make it a user of the accelerator.
    EXPECT_EQ(GraphicsInfo::neuralEngineUsers(flags.flags, tree.path()), std::vector<std::int32_t>{42});
    flags.settings.set("flag.aneClients", false);
    // Pid 42 still holds the device; the list is empty because the flag is looked up on each call.
    EXPECT_TRUE(GraphicsInfo::neuralEngineUsers(flags.flags, tree.path()).empty());
    EXPECT_FALSE(GraphicsInfo::gpuCores(tree.path()));
}

} // namespace
} // namespace quorvel
