/*
 * Checks moving files into a Trash folder: the name a file gets there, the record kept for
 * restoring it, and the refusals. The moves run inside temporary folders, so the user's real Trash
 * is not touched.
 */
#include "Platform/Trash/Trash.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

TEST(Trash, SecondFileOfTheSameNameGetsItsOwnSlot)
{
    TemporaryFolder folder;
    Trash trash(folder.path() + "/data/Trash");
    const std::string first = folder.write("a/my agent.plist", "one");
    ASSERT_TRUE(trash.moveToTrash(first, 0));
    // Same name, other folder: the number goes after the full name, and the info file carries it
    // too, so the pair stays matched.
    const std::string second = folder.write("b/my agent.plist", "two");
    ASSERT_TRUE(trash.moveToTrash(second, 0));

    EXPECT_EQ(testing::readText(trash.folder() + "/files/my agent.plist"), "one");
    EXPECT_EQ(testing::readText(trash.folder() + "/files/my agent.plist.2"), "two");
    std::string info = testing::readText(trash.folder() + "/info/my agent.plist.2.trashinfo");
    EXPECT_NE(info.find("Path=" + Trash::encodedPath(second) + "\n"), std::string::npos);
    // Checked as literal text, since the line above gets its expected value from the class's own
    // encoding.
    EXPECT_NE(info.find("%20agent.plist"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(trash.folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(Trash, RefusesWhatItCannotRestore)
{
    TemporaryFolder folder;
    Trash trash(folder.path() + "/Trash");
    EXPECT_FALSE(trash.moveToTrash(folder.path() + "/missing"));
    EXPECT_FALSE(trash.moveToTrash("relative/path"));
    EXPECT_FALSE(Trash("").moveToTrash(folder.write("x", "x")));
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/x"));
}

TEST(Trash, EncodesEverythingButUnreservedCharactersAndSlashes)
{
    EXPECT_EQ(Trash::encodedPath("/home/u/a b%c~d_e-f.g"), "/home/u/a%20b%25c~d_e-f.g");
    // Encoding works byte by byte, so one two-byte UTF-8 character becomes two escapes.
    EXPECT_EQ(Trash::encodedPath("/tmp/\xC3\xA9"), "/tmp/%C3%A9");
}

} // namespace
} // namespace quorvel
