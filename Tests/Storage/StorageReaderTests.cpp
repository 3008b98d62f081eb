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
constexpr std::uint64_t GB = 1'000'000'000;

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
        {"/", "/", 100 * GB, 40 * GB, true, false, true},
        {"home", "/home", 400 * GB, 150 * GB, true, false, false}, // important-use figure 0: plain available
        {"My Stick", "/media/user/My Stick", 64 * GB, 60 * GB, false, true, false}, // on a USB bus
        {"nas", "/mnt/nas", GB, 0, false, false, false},                            // no block device
    };
    EXPECT_EQ(volumes, expected);
}

TEST(StorageReader, BreakdownOfTheDiskHoldingTheHomeFolder)
{
    StorageReader reader(fixtureEnvironment({{"/home", figures(400 * GB, 150 * GB, 150 * GB)}},
                                            {{"/", 30 * GB}, {"/boot/efi", GB / 10}, {"/home", 250 * GB}}));
    auto breakdown = reader.breakdown(std::nullopt);
    ASSERT_TRUE(breakdown);
    EXPECT_EQ(*breakdown,
              (StorageBreakdown{400 * GB, 30 * GB + GB / 10, std::nullopt, 250 * GB, 0, 150 * GB}));
    EXPECT_EQ(reader.breakdown(20 * GB)->filesAndData, 230 * GB);
    EXPECT_EQ(reader.breakdown(20 * GB)->apps, 20 * GB);

    StorageReader unreadable(fixtureEnvironment({}));
    EXPECT_EQ(unreadable.breakdown(std::nullopt), std::nullopt);
}

TEST(StorageReader, BreakdownArithmetic)
{
    struct Case {
        const char* what;
        Figures data;
        std::uint64_t used;
        std::optional<std::uint64_t> apps;
        std::uint64_t filesAndData, clearable, free;
    };
    const std::vector<Case> cases = {
        {"plain", figures(100, 40, 40), 60, 10, 50, 0, 40},
        {"clearable space", figures(100, 50, 30), 70, 10, 40, 20, 50},
        {"plain above important: no wrap-around", figures(100, 30, 50), 70, 10, 60, 0, 30},
        {"apps and clearable above used", figures(100, 50, 10), 50, 20, 0, 40, 50},
        {"no apps figure: apps inside files", figures(100, 40, 40), 60, std::nullopt, 60, 0, 40},
        {"negative and missing figures", figures(100, -5, std::nullopt), 60, 0, 60, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = StorageReader::breakdown(c.data, c.used, 7, c.apps);
        EXPECT_EQ(result.total, c.data.total);
        EXPECT_EQ(result.macOS, 7u);
        EXPECT_EQ(result.apps, c.apps);
        EXPECT_EQ(result.filesAndData, c.filesAndData);
        EXPECT_EQ(result.clearable, c.clearable);
        EXPECT_EQ(result.free, c.free);
    }
}

TEST(StorageReader, HoldersAreDistinctAndPositive)
{
    auto environment = fixtureEnvironment({});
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
    symlink(outside.c_str(), (folder.path() + "/apps/B/link-to-huge").c_str());
    symlink((folder.path() + "/elsewhere").c_str(), (folder.path() + "/apps/linked-folder").c_str());
    auto other = folder.write("more/c", "c");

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
