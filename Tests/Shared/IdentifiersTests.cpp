#include "QuorvelShared/Identifiers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
namespace fs = std::filesystem;

TEST(Identifiers, NamesAgreeAcrossTheProgramsAndFoldersFollowTheBase)
{
    EXPECT_EQ(Identifiers::appBundleID, "app.vennicot.Quorvel");
    EXPECT_EQ(Identifiers::cliIdentifier, "app.vennicot.cli");
    EXPECT_EQ(Identifiers::helperMachService, Identifiers::helperIdentifier);
    EXPECT_EQ(Identifiers::helperPlistName, "app.vennicot.helper.plist");

    Identifiers::overrideBaseFolders(Identifiers::BaseFolders{"/data", "/config"});
    EXPECT_EQ(Identifiers::supportDirectory(), fs::path("/data/Quorvel"));
    EXPECT_EQ(Identifiers::historyDatabase(), fs::path("/data/Quorvel/history.sqlite"));
    EXPECT_EQ(Identifiers::historyDatabase().parent_path(), Identifiers::supportDirectory());
    EXPECT_EQ(Identifiers::sharedDirectory(), fs::path("/data/Quorvel/shared"));
    EXPECT_EQ(Identifiers::configDirectory(), fs::path("/config/Quorvel"));
    Identifiers::overrideBaseFolders(std::nullopt);
    EXPECT_EQ(Identifiers::supportDirectory().filename(), "Quorvel");
}

TEST(Identifiers, XdgVariablesCountOnlyWhenAbsolute)
{
    EXPECT_EQ(Identifiers::xdgFolder("/xdg/data", "/home/ada", ".local/share"), fs::path("/xdg/data"));
    EXPECT_EQ(Identifiers::xdgFolder(nullptr, "/home/ada", ".local/share"),
              fs::path("/home/ada/.local/share"));
    EXPECT_EQ(Identifiers::xdgFolder("", "/home/ada", ".config"), fs::path("/home/ada/.config"));
    EXPECT_EQ(Identifiers::xdgFolder("relative/dir", "/home/ada", ".config"), fs::path("/home/ada/.config"));
}

TEST(Identifiers, PrivateFoldersAreCreatedWithMode0700)
{
    fs::path root = fs::path(testing::TempDir()) / ("identifiers-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path shared = root / "data" / "Quorvel" / "shared";
    mode_t previous = umask(0);
    EXPECT_TRUE(Identifiers::ensurePrivateDirectory(shared));
    umask(previous);
    for (const fs::path& folder : {shared, shared.parent_path()}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(Identifiers::ensurePrivateDirectory(shared)); // already there
    fs::path file = root / "file";
    {
        FILE* f = fopen(file.c_str(), "w");
        fclose(f);
    }
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(file));
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(file / "below"));
    fs::remove_all(root);
}

TEST(Identifiers, BundleContentsFromTheProgramsPlaceInTheBundle)
{
    const fs::path contents = "/opt/quorvel/Quorvel.app/Contents";
    EXPECT_EQ(Identifiers::bundleContents(contents / "MacOS" / "Quorvel"), contents);
    EXPECT_EQ(Identifiers::bundleContents(contents / "Helpers" / "quorvel"), contents);
    EXPECT_EQ(Identifiers::bundleContents(contents / "PlugIns" / "QuorvelWidgets"), contents);
    EXPECT_EQ(Identifiers::bundleContents(contents / "Resources" / "quorvel"), std::nullopt);
    EXPECT_EQ(Identifiers::bundleContents("/usr/bin/quorvel"), std::nullopt);
    EXPECT_EQ(Identifiers::bundleContents("quorvel"), std::nullopt);

    auto self = Identifiers::ownExecutable();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->filename(), "SharedTests");
    EXPECT_EQ(Identifiers::bundleContents(), std::nullopt) << "test programs live outside the bundle";
    // ...but beside the bundle their build wrote.
    EXPECT_EQ(Identifiers::buildTreeBundleContents(),
              std::filesystem::path(QUORVEL_BINARY_DIR) / "Quorvel.app" / "Contents");
}
