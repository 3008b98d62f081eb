/*
 * Checks how mount data and space figures become a list of volumes and a breakdown of one disk.
 * The environment supplies callbacks for the figures, the used space and the holders, so most
 * tests run on fixed numbers over a fixture tree or a temporary one. The measured sizes of system
 * and apps feed into the breakdown, which takes them out of the used space and shows free and
 * reserved space beside it. One test reads the real machine.
 */
#include "QuorvelCore/Storage/StorageReader.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

using Figures = StorageReader::Figures;
const std::string kMachine = std::string(QUORVEL_FIXTURES_DIR) + "/Storage/machine";
// Decimal gigabytes, 10^9 bytes, not 2^30.
constexpr std::uint64_t GB = 1'000'000'000;

// Both callbacks hold their own copies of the maps, since the environment outlives this function's
// arguments. They are asked by mount point as the machine names it, such as /home, without the
// fixture root in front, and home is given in the same form. A path that is not listed has no
// figures and a used space of 0.
StorageReader::Environment fixtureEnvironment(std::map<std::string, Figures> figures,
                                              std::map<std::string, std::uint64_t> used = {})
{
    StorageReader::Environment environment;
    environment.root = kMachine;
    environment.home = "/home/user";
    environment.figures = [figures](const std::string& path) -> std::optional<Figures> {
        auto found = figures.find(path);
        return found == figures.end() ? std::nullopt : std::optional<Figures>(found->second);
    };
    environment.used = [used](const std::string& path) -> std::uint64_t {
        auto found = used.find(path);
        return found == used.end() ? 0 : found->second;
    };
    return environment;
}

Figures figures(std::uint64_t total, std::optional<std::int64_t> important,
                std::optional<std::int64_t> available)
{
    return {total, important, available};
}

TEST(StorageReader, VolumesFromTheMountTable)
{
    // /tmp, /srv/shared and the second mount of the stick have figures too, so their absence from
    // the result is due to the mount table and not to unreadable figures. For /mnt/nas the
    // important figure is missing and the plain one negative, which ends as 0 free.
    StorageReader reader(fixtureEnvironment({
        {"/", figures(100 * GB, 40 * GB, 40 * GB)},
        {"/boot/efi", figures(GB / 2, GB / 4, GB / 4)},
        {"/home", figures(400 * GB, 0, 150 * GB)},
        {"/media/user/My Stick", figures(64 * GB, 60 * GB, 60 * GB)},
        {"/media/user/again", figures(64 * GB, 60 * GB, 60 * GB)},
        {"/media/empty", figures(0, 0, 0)},
        {"/mnt/nas", figures(GB, std::nullopt, -5)},
        {"/tmp", figures(GB, GB, GB)},
        {"/srv/shared", figures(GB, GB, GB)},
    }));
    auto volumes = reader.volumes();
    // Pseudo file systems, the system's boot partition, bind mounts of a sub-folder, a second mount of one
    // device, app images and a volume of no capacity are left out; the root comes first.
    std::vector<VolumeInfo> expected = {
        {"Fixture \"Linux\" 1", "/", 100 * GB, 40 * GB, true, false, true}, // named by os-release
        {"home", "/home", 400 * GB, 150 * GB, true, false, false}, // important-use figure 0: plain available
        {"My Stick", "/media/user/My Stick", 64 * GB, 60 * GB, false, true, false}, // on a USB bus
        {"nas", "/mnt/nas", GB, 0, false, false, false},                            // no block device
    };
    EXPECT_EQ(volumes, expected);
}

TEST(StorageReader, BreakdownOfTheDiskHoldingTheHomeFolder)
{
    // /home is its own disk: nothing of the system is on it, only the blocks reserved for root.
    StorageReader reader(fixtureEnvironment({{"/home", figures(400 * GB, 140 * GB, 140 * GB)}},
                                            {{"/", 30 * GB}, {"/boot/efi", GB / 10}, {"/home", 250 * GB}}));
    auto breakdown = reader.breakdown(std::nullopt);
    ASSERT_TRUE(breakdown);
    // Reserved is what neither used nor available space explains: 400 - 250 - 140 = 10 GB.
    EXPECT_EQ(*breakdown, (StorageBreakdown{400 * GB, 0, std::nullopt, 250 * GB, 0, 140 * GB, 10 * GB}));
    // Measured parts come out of the used space: 250 - 20 leaves 230 GB, and 5 GB of system files
    // lower that to 225.
    EXPECT_EQ(reader.breakdown(20 * GB)->filesAndData, 230 * GB);
    EXPECT_EQ(reader.breakdown(20 * GB)->apps, 20 * GB);
    EXPECT_EQ(reader.breakdown(20 * GB, 5 * GB)->macOS, 5 * GB);
    EXPECT_EQ(reader.breakdown(20 * GB, 5 * GB)->filesAndData, 225 * GB);

    // Without figures for the disk there is no breakdown at all, rather than one filled with
    // zeros.
    StorageReader unreadable(fixtureEnvironment({}));
    EXPECT_EQ(unreadable.breakdown(std::nullopt), std::nullopt);
}

TEST(StorageReader, BreakdownArithmeticAddsUpToTheTotal)
{
    struct Case {
        const char* what;
        Figures data;
        std::uint64_t used;
        std::uint64_t system;
        std::optional<std::uint64_t> apps;
        std::uint64_t macOS, filesAndData, clearable, free, reserved;
    };
    // In the clearable case, 50 important less 30 available gives 20 clearable, and files are 70
    // used - 7 - 10 - 20 = 33. A difference that would fall below zero is held at 0, since the
    // results are unsigned: with 30 important and 50 available, clearable is 0.
    const std::vector<Case> cases = {
        {"plain", figures(100, 40, 40), 60, 7, 10, 7, 43, 0, 40, 0},
        // df: 100 total, 60 used, 30 available: the other 10 are root's, not the system's files.
        {"reserved blocks are their own part", figures(100, 30, 30), 60, 7, 10, 7, 43, 0, 30, 10},
        {"clearable space", figures(100, 50, 30), 70, 7, 10, 7, 33, 20, 50, 0},
        {"plain above important: no wrap-around", figures(100, 30, 50), 70, 0, 10, 0, 60, 0, 30, 0},
        {"measured parts above used", figures(100, 40, 40), 20, 15, 10, 15, 0, 0, 40, 40},
        {"no apps figure: apps inside files", figures(100, 40, 40), 60, 0, std::nullopt, 0, 60, 0, 40, 0},
        {"negative and missing figures", figures(100, -5, std::nullopt), 60, 0, 0, 0, 60, 0, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = StorageReader::breakdown(c.data, c.used, c.system, c.apps);
        EXPECT_EQ(result.total, c.data.total);
        EXPECT_EQ(result.macOS, c.macOS);
        EXPECT_EQ(result.apps, c.apps);
        EXPECT_EQ(result.filesAndData, c.filesAndData);
        EXPECT_EQ(result.clearable, c.clearable);
        EXPECT_EQ(result.free, c.free);
        EXPECT_EQ(result.reserved, c.reserved);
        // Where the measured parts exceed the used space, 20 - 15 - 10 is held at 0 and the parts
        // come to 15 + 10 + 0 + 40 + 40 = 105 of 100. The sum is therefore checked only where
        // files are above 0.
        if (c.filesAndData > 0) { // nothing was clamped: the bar's parts (Free less clearable) fill the disk
            EXPECT_EQ(result.macOS + result.apps.value_or(0) + result.filesAndData + result.reserved + result.free,
                      result.total);
        }
    }
}

// The whole Linux breakdown over a small machine: "/" holds the system, the apps and the home folder; the
// distribution's trees and the app folders are measured, the reserved blocks are a part of their own, and the
// parts fill the disk.
TEST(StorageReader, LinuxBreakdownOverAFixtureTreeAddsUp)
{
    testing::TemporaryFolder root;
    root.write("proc/self/mountinfo", "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
    root.write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    const std::string usrFile = root.write("usr/bin/tool", std::string(300'000, 'u'));
    const std::string etcFile = root.write("etc/tool.conf", std::string(5'000, 'e'));
    root.write("var/lib/dpkg/status", std::string(40'000, 'd'));
    root.write("var/cache/apt/pkgcache.bin", std::string(70'000, 'c'));
    root.write("opt/Editor/editor", std::string(200'000, 'o'));
    root.write("home/ada/Applications/Tool.AppImage", std::string(90'000, 'a'));
    root.write("home/ada/.local/share/flatpak/app/x", std::string(1'000, 'f'));
    root.write("home/ada/Documents/notes.txt", std::string(50'000, 'n'));
    link(usrFile.c_str(), root.path("usr/bin/tool-again").c_str()); // one file, two names
    // If this link were followed, the user's notes would be counted among the apps.
    symlink(root.path("home/ada/Documents").c_str(), root.path("opt/Documents").c_str());
    // Sizes are allocated space, not file length; st_blocks counts units of 512 bytes. Asking the
    // file system keeps the expected sums right whatever its block size.
    auto allocated = [&](const std::string& relative) {
        struct stat info {};
        lstat(root.path(relative).c_str(), &info);
        return static_cast<std::uint64_t>(info.st_blocks) * 512;
    };

    StorageReader::Environment environment;
    environment.root = root.path();
    environment.home = "/home/ada";
    environment.figures = [](const std::string& path) -> std::optional<Figures> {
        return path == "/" ? std::optional<Figures>(figures(1000 * GB, 300 * GB, 300 * GB)) : std::nullopt;
    };
    environment.used = [](const std::string& path) -> std::uint64_t { return path == "/" ? 650 * GB : 0; };
    StorageReader reader(environment);

    const StorageReader::Installed installed = reader.measureInstalled();
    EXPECT_EQ(installed.system, allocated("usr/bin/tool") + allocated("etc/tool.conf") +
                                    allocated("var/lib/dpkg/status") + allocated("var/cache/apt/pkgcache.bin") +
                                    allocated("etc/os-release"));
    EXPECT_EQ(installed.apps, allocated("opt/Editor/editor") + allocated("home/ada/Applications/Tool.AppImage") +
                                  allocated("home/ada/.local/share/flatpak/app/x"));
    // Five files of the system and three of the apps. The second name of tool, the link in opt,
    // the notes and mountinfo do not count.
    EXPECT_EQ(installed.files, 8u);

    // The measured sizes are far below the 650 GB used, so nothing is held at 0 and the parts add
    // up exactly. Reserved is 1000 - 650 - 300 = 50 GB.
    auto breakdown = reader.breakdown(installed.apps, installed.system);
    ASSERT_TRUE(breakdown);
    EXPECT_EQ(breakdown->macOS, installed.system);
    EXPECT_EQ(breakdown->reserved, 50 * GB); // kept back for root
    EXPECT_EQ(breakdown->macOS + breakdown->apps.value_or(0) + breakdown->filesAndData + breakdown->clearable +
                  breakdown->reserved + (breakdown->free - breakdown->clearable),
              1000 * GB);
    // The startup volume is named by the distribution.
    EXPECT_EQ(reader.systemName(), "Debian GNU/Linux 12 (bookworm)");
}

TEST(StorageReader, HoldersAreDistinctAndPositive)
{
    auto environment = fixtureEnvironment({});
    // The callback fills pids and returns how many entries it wrote. Of these six, 0 and -3 are
    // dropped and 42 is kept once, at its first place, which gives 42, 7. A negative return, as in
    // the second callback, counts as no holders.
    environment.holders = [](const std::string&, std::int32_t* pids, int capacity) {
        const std::int32_t found[] = {42, 0, 42, -3, 7, 42};
        std::copy(std::begin(found), std::end(found), pids);
        EXPECT_EQ(capacity, 512);
        return 6;
    };
    EXPECT_EQ(StorageReader(environment).holders("/"), (std::vector<std::int32_t>{42, 7}));
    environment.holders = [](const std::string&, std::int32_t*, int) { return -1; };
    EXPECT_TRUE(StorageReader(environment).holders("/").empty());
}

TEST(StorageReader, MeasureAppsCountsRegularFilesWithoutFollowingLinks)
{
    testing::TemporaryFolder folder;
    auto allocated = [](const std::string& path) {
        struct stat info {};
        lstat(path.c_str(), &info);
        return static_cast<std::uint64_t>(info.st_blocks) * 512;
    };
    std::string big(200'000, 'x');
    auto a = folder.write("apps/A/bin/a", big);
    auto hidden = folder.write("apps/B/.hidden", std::string(10'000, 'y'));
    auto outside = folder.write("elsewhere/huge", std::string(1'000'000, 'z'));
    // If this link or the one to the folder were followed, the 1,000,000 bytes of huge would show
    // up in the sum.
    symlink(outside.c_str(), (folder.path() + "/apps/B/link-to-huge").c_str());
    symlink((folder.path() + "/elsewhere").c_str(), (folder.path() + "/apps/linked-folder").c_str());
    auto other = folder.write("more/c", "c");

    // A folder that does not exist adds nothing and does not stop the others from being measured.
    EXPECT_EQ(StorageReader::measureApps(
                  {folder.path() + "/apps", folder.path() + "/missing", folder.path() + "/more"}),
              allocated(a) + allocated(hidden) + allocated(other));
    EXPECT_EQ(StorageReader::measureApps({}), 0u);
}

// The real machine: the root file system is listed first with real figures, our own process holds it, and
// only an exact mount point has a used-space figure.
TEST(StorageReaderOnThisMachine, RootVolumeComesFirstWithRealFigures)
{
    StorageReader reader(StorageReader::machine());
    auto volumes = reader.volumes();
    // Has to end the test when it fails, because front on an empty list is undefined.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().mountPoint, "/");
    EXPECT_TRUE(volumes.front().isStartup);
    EXPECT_GT(volumes.front().total, 0u);
    EXPECT_LE(volumes.front().free, volumes.front().total);
    EXPECT_TRUE(reader.used("/"));
    EXPECT_EQ(reader.used("/etc/"), std::nullopt);
    auto holders = reader.holders("/");
    // The list is capped at 512; on a machine that busy this process may fall past the cap.
    if (holders.size() < 512)
        EXPECT_NE(std::find(holders.begin(), holders.end(), getpid()), holders.end());
    else
        EXPECT_EQ(holders.size(), 512u);
    EXPECT_TRUE(reader.breakdown(std::nullopt));
}

} // namespace
} // namespace quorvel
