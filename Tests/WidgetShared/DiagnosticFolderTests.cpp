// The diagnostic folder takes files only into a real folder of ours, and replaces a file without writing
// through a link planted at its name.

#include "QuorvelWidgetShared/DiagnosticFolder.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

TEST(DiagnosticFolder, RefusesAFolderThatIsNotOurs)
{
    TemporaryFolder home;
    std::filesystem::create_directories(home.path("ours"));
    std::filesystem::create_directories(home.path("open"));
    chmod(home.path("open").c_str(), 0777);
    std::filesystem::create_directories(home.path("target"));
    home.link("link", home.path("target"));
    home.write("file", "x");

    EXPECT_TRUE(DiagnosticFolder::isOurs(home.path("ours")));
    EXPECT_FALSE(DiagnosticFolder::isOurs(home.path("open"))) << "others may write there";
    EXPECT_FALSE(DiagnosticFolder::isOurs(home.path("link"))) << "a link to a folder";
    EXPECT_FALSE(DiagnosticFolder::isOurs(home.path("file")));
    EXPECT_FALSE(DiagnosticFolder::isOurs(home.path("missing")));
    EXPECT_FALSE(DiagnosticFolder::replace(home.path("link"), "feed.txt", "line"));
    EXPECT_FALSE(std::filesystem::exists(home.path("target/feed.txt")));
    EXPECT_TRUE(DiagnosticFolder::prepare(home.path("new/nested"))) << "made with its parents";

    if (geteuid() == 0) {
        // Only root can hand a folder to another user; as root it is someone else's now.
        std::filesystem::create_directories(home.path("theirs"));
        ASSERT_EQ(chown(home.path("theirs").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(DiagnosticFolder::prepare(home.path("theirs")));
    }
}

TEST(DiagnosticFolder, ReplacesALinkedFileInsteadOfItsTarget)
{
    TemporaryFolder home;
    const std::string victim = home.write("victim", "keep me");
    home.link("out/feed.txt", victim);
    ASSERT_TRUE(DiagnosticFolder::replace(home.path("out"), "feed.txt", "line"));
    EXPECT_EQ(testing::readText(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(home.path("out/feed.txt")));
    EXPECT_EQ(home.read("out/feed.txt"), "line");
    EXPECT_FALSE(DiagnosticFolder::replace(home.path("out"), "../victim", "line")) << "one name, no path";
    EXPECT_EQ(testing::readText(victim), "keep me");
}

} // namespace
} // namespace quorvel
