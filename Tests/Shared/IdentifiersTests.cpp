/*
 * Checks the names the programs share, the folders derived from the base folders, the creation of
 * private folders, and the step from an executable's path to its bundle. The base folders are
 * state shared by the whole process: overrideBaseFolders changes what later path lookups return,
 * so a test that sets them passes nullopt once it is done. The folder tests work on real
 * directories below the test temp folder. Their names carry the process id, which keeps runs side
 * by side apart.
 */
#include "QuorvelShared/Identifiers.hpp"
#include "Support/TestPaths.hpp"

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

    // Both bases are given, so the expected paths don't depend on the user's environment: "/data"
    // leads to "/data/Quorvel" and "/config" to "/config/Quorvel".
    Identifiers::overrideBaseFolders(Identifiers::BaseFolders{"/data", "/config"});
    EXPECT_EQ(Identifiers::supportDirectory(), fs::path("/data/Quorvel"));
    EXPECT_EQ(Identifiers::historyDatabase(), fs::path("/data/Quorvel/history.sqlite"));
    EXPECT_EQ(Identifiers::historyDatabase().parent_path(), Identifiers::supportDirectory());
    EXPECT_EQ(Identifiers::sharedDirectory(), fs::path("/data/Quorvel/shared"));
    EXPECT_EQ(Identifiers::configDirectory(), fs::path("/config/Quorvel"));
    // Without the override the base comes from the machine running the test, so only the last
    // component can be compared.
    Identifiers::overrideBaseFolders(std::nullopt);
    EXPECT_EQ(Identifiers::supportDirectory().filename(), "Quorvel");
}

TEST(Identifiers, XdgVariablesCountOnlyWhenAbsolute)
{
    EXPECT_EQ(Identifiers::xdgFolder("/xdg/data", "/home/ada", ".local/share"), fs::path("/xdg/data"));
    EXPECT_EQ(Identifiers::xdgFolder(nullptr, "/home/ada", ".local/share"),
              fs::path("/home/ada/.local/share"));
    // An empty or relative value counts as unset, so the result is the home folder joined with the
    // fallback.
    EXPECT_EQ(Identifiers::xdgFolder("", "/home/ada", ".config"), fs::path("/home/ada/.config"));
    EXPECT_EQ(Identifiers::xdgFolder("relative/dir", "/home/ada", ".config"), fs::path("/home/ada/.config"));
}

TEST(Identifiers, PrivateFoldersAreCreatedWithMode0700)
{
    fs::path root = fs::path(::testing::TempDir()) / ("identifiers-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path shared = root / "data" / "Quorvel" / "shared";
    // A umask of 0 takes no bits away, so the 0700 found below comes from the function itself and
    // not from the mask. The mask belongs to the whole process and is put back right after the
    // call.
    mode_t previous = umask(0);
    EXPECT_TRUE(Identifiers::ensurePrivateDirectory(shared));
    umask(previous);
    // The parent didn't exist before either, so the folders made on the way have to be private
    // too, not just the last one.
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
    // A regular file in the folder's place, or on the way to it, makes the call return false.
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(file));
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(file / "below"));
    fs::remove_all(root);
}

TEST(Identifiers, OurFoldersAreNeverLinksOrSomeoneElses)
{
    fs::path root = fs::path(::testing::TempDir()) / ("identifiers-links-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::create_directories(root / "elsewhere");
    Identifiers::overrideBaseFolders(Identifiers::BaseFolders{root / "data", root / "config"});
    const fs::path support = Identifiers::supportDirectory();

    // A support folder that is a link (here to a folder of ours; another user's is no better) is refused,
    // and so is the shared folder below it, which is not made in the link's target.
    fs::create_directory_symlink(root / "elsewhere", support);
    std::string why;
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(support, &why));
    EXPECT_NE(why.find("is a link"), std::string::npos) << why;
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(Identifiers::sharedDirectory()));
    EXPECT_FALSE(fs::exists(root / "elsewhere" / "shared"));

    // A real support folder with a link in place of "shared".
    fs::remove(support);
    // The remove above took away the link itself and left its target alone, so the name is free
    // for a real folder.
    fs::create_directory(support);
    fs::create_directory_symlink(root / "elsewhere", Identifiers::sharedDirectory());
    EXPECT_FALSE(Identifiers::ensurePrivateDirectory(Identifiers::sharedDirectory()));
    fs::remove(Identifiers::sharedDirectory());
    // The same call now succeeds, which shows that the link alone caused the refusal.
    EXPECT_TRUE(Identifiers::ensurePrivateDirectory(Identifiers::sharedDirectory(), &why)) << why;

    // Giving a folder to another user takes root's rights on Linux, so other runs leave this part
    // out.
    if (geteuid() == 0) {
        // A support folder of another user, reached without any link, is not used either.
        ASSERT_EQ(chown(support.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(Identifiers::ensurePrivateDirectory(Identifiers::sharedDirectory(), &why));
        EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
    }
    Identifiers::overrideBaseFolders(std::nullopt);
    fs::remove_all(root);
}

TEST(Identifiers, BundleContentsFromTheProgramsPlaceInTheBundle)
{
    const fs::path contents = "/opt/quorvel/Quorvel.app/Contents";
    // The folder that directly holds the program decides: MacOS, Helpers and PlugIns lead to
    // Contents, while Resources gives nullopt although it lies in the same bundle.
    EXPECT_EQ(Identifiers::bundleContents(contents / "MacOS" / "Quorvel"), contents);
    EXPECT_EQ(Identifiers::bundleContents(contents / "Helpers" / "quorvel"), contents);
    EXPECT_EQ(Identifiers::bundleContents(contents / "PlugIns" / "QuorvelWidgets"), contents);
    EXPECT_EQ(Identifiers::bundleContents(contents / "Resources" / "quorvel"), std::nullopt);
    EXPECT_EQ(Identifiers::bundleContents("/usr/bin/quorvel"), std::nullopt);
    EXPECT_EQ(Identifiers::bundleContents("quorvel"), std::nullopt);

    auto self = Identifiers::ownExecutable();
    // An ASSERT, because the optional is dereferenced on the next line.
    ASSERT_TRUE(self);
    EXPECT_EQ(self->filename(), "SharedTests");
    EXPECT_EQ(Identifiers::bundleContents(), std::nullopt) << "test programs live outside the bundle";
    // ...but beside the bundle their build wrote.
    EXPECT_EQ(Identifiers::buildTreeBundleContents(),
              std::filesystem::path(QUORVEL_BINARY_DIR) / "Quorvel.app" / "Contents");
}
